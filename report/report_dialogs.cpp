#include "report/report_dialogs.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTabWidget>
#include <sys/stat.h>

#include "app/regular_file.h"

namespace orvane {

namespace {

// The file a path typed into Qt's printer dialog names: Qt writes a relative
// path under the home folder, joined as it joins them.
QString printFilePath(const QString& typed) {
  return QDir::isRelativePath(typed) ? QDir::homePath() + QLatin1Char('/') + typed : typed;
}

// Takes out of the printer dialog, and of its properties dialog, the options
// that printing does not honour: CUPS's own page ranges, page set and pages
// per sheet, which would pick sheets out of the copies and order printing
// makes itself, and, for a PDF file, the CUPS job options. Qt shows its
// widgets again when it shows a dialog, so they are hidden as it is shown.
class OptionPruner : public QObject {
 public:
  OptionPruner(QPrintDialog& dialog, QLineEdit* fileName) : QObject(&dialog), fileName_(fileName) {
    dialog.installEventFilter(this);
    // The properties dialog is made anew for each printer, as a child of this.
    if (auto* printWidget = dialog.findChild<QWidget*>(QStringLiteral("QPrintWidget"))) {
      printWidget->installEventFilter(this);
    }
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ChildAdded) {
      if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType()) {
        child->installEventFilter(this);
      }
    } else if (event->type() == QEvent::Show && watched->isWidgetType()) {
      prune(static_cast<QWidget*>(watched));
    }
    return false;
  }

 private:
  void prune(QWidget* root) const {
    for (const char* name : {"pagesRadioButton", "pagesLineEdit", "pageSetLabel", "pageSetCombo",
                             "pagesPerSheetButtonGroup"}) {
      if (auto* widget = root->findChild<QWidget*>(QLatin1String(name))) widget->hide();
    }
    auto* tabs = root->findChild<QTabWidget*>(QStringLiteral("tabs"));
    auto* jobOptions = root->findChild<QWidget*>(QStringLiteral("QCupsJobWidget"));
    if (tabs && jobOptions && tabs->indexOf(jobOptions) >= 0) {
      tabs->setTabVisible(tabs->indexOf(jobOptions), !(fileName_ && fileName_->isEnabled()));
    }
  }

  QPointer<QLineEdit> fileName_;
};

// OK with a PDF file chosen. Qt's own check opens the file to append, which
// creates a dangling link's target and then removes the link as "the file
// it created", and it judges a relative path from the working folder. Here
// the path is made absolute once and put back into the field, so that Qt's
// setup of the printer takes exactly it; every check only looks (stat,
// access). What is not a regular file is passed on as chosen: printing
// refuses it unopened, in its own words.
void acceptPrintFile(QPrintDialog& dialog, QLineEdit& fileName) {
  const QString path = printFilePath(fileName.text());
  fileName.setText(path);
  const QString shown = QDir::toNativeSeparators(path);
  struct stat st {};
  const bool exists = ::stat(QFile::encodeName(path).constData(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    QMessageBox::warning(&dialog, dialog.windowTitle(),
                         QPrintDialog::tr("%1 is a directory.\nPlease choose a different file name.").arg(shown));
    return;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    dialog.accept();
    return;
  }
  if (const QString why = unwritableReason(path); !why.isEmpty()) {
    QMessageBox box(QMessageBox::Warning, dialog.windowTitle(),
                    QPrintDialog::tr("File %1 is not writable.\nPlease choose a different file name.").arg(shown),
                    QMessageBox::Ok, &dialog);
    box.setInformativeText(why);
    box.exec();
    return;
  }
  if (exists && QMessageBox::question(&dialog, dialog.windowTitle(),
                                      QPrintDialog::tr("%1 already exists.\nDo you want to overwrite it?").arg(shown),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
    return;
  }
  dialog.accept();
}

}  // namespace

// The dialog's insides are not public. When its button box is not found, the
// plain dialog is left as it is; when its file field is not found, OK accepts
// as chosen and printing's own checks still hold.
bool showPrinterDialog(QPrinter& printer) {
  QPrintDialog dialog(&printer, nullptr);
  // Printing has no selection and no current page to offer.
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                    QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies);
  QPointer<QLineEdit> fileName = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
  new OptionPruner(dialog, fileName);

  auto* buttons = dialog.findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
  if (buttons && QObject::disconnect(buttons, &QDialogButtonBox::accepted, &dialog, nullptr)) {
    // With a printer chosen, Qt's check would only weigh pages per sheet
    // against the page set, and neither is offered.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, fileName] {
      if (fileName && fileName->isEnabled()) {
        acceptPrintFile(dialog, *fileName);
      } else {
        dialog.accept();
      }
    });
  }
  return dialog.exec() == QDialog::Accepted;
}

QString showSaveDialog(QWidget* parent, const QString& filter, const QString& defaultName) {
  return QFileDialog::getSaveFileName(parent, QString(), defaultName, filter);
}

}  // namespace orvane
