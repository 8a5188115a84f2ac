#include "report/report_dialogs.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <sys/stat.h>

#include "app/regular_file.h"

namespace orvane {

namespace {

// Names a listed file's kind and picks its icon from its name and metadata
// alone. Qt's own provider reads the start of every listed file to guess its
// type, on the GUI thread: a file whose read never ends (/proc/kmsg) freezes
// the window for good, and a slow network folder stalls it file by file.
class MetadataIconProvider : public QAbstractFileIconProvider {
 public:
  MetadataIconProvider() {
    const QStyle* style = QApplication::style();
    for (const auto& [type, pixmap] : {std::pair{Computer, QStyle::SP_ComputerIcon},
                                       {Desktop, QStyle::SP_DesktopIcon},
                                       {Trashcan, QStyle::SP_TrashIcon},
                                       {Network, QStyle::SP_DriveNetIcon},
                                       {Drive, QStyle::SP_DriveHDIcon},
                                       {Folder, QStyle::SP_DirIcon},
                                       {File, QStyle::SP_FileIcon}}) {
      icons_[type] = style->standardIcon(pixmap);
    }
    dirLink_ = style->standardIcon(QStyle::SP_DirLinkIcon);
    fileLink_ = style->standardIcon(QStyle::SP_FileLinkIcon);
  }

  QIcon icon(IconType type) const override { return icons_[type]; }

  QIcon icon(const QFileInfo& info) const override {
    if (info.isRoot()) return icons_[Drive];
    if (info.isDir()) return info.isSymLink() ? dirLink_ : icons_[Folder];
    return info.isSymLink() ? fileLink_ : icons_[File];
  }

  // Qt's own wording, with the file's type found from its name only.
  QString type(const QFileInfo& info) const override {
    if (info.isRoot()) return QCoreApplication::translate("QAbstractFileIconProvider", "Drive");
    if (info.isFile()) {
      const QMimeType mime = QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
      return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }
    if (info.isDir()) return QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms");
    if (info.isSymLink()) {
      return QCoreApplication::translate("QAbstractFileIconProvider", "Shortcut", "All other platforms");
    }
    return QCoreApplication::translate("QAbstractFileIconProvider", "Unknown");
  }

 private:
  QIcon icons_[File + 1];
  QIcon dirLink_, fileLink_;
};

// A save dialog of Qt's own, even where the desktop offers its own, which
// would list files its own way: this one lists them through `icons`. It opens
// at `start`, a folder or a file to select. The chosen path, or empty; never
// cleaned as text ("lnk/.." kept), since Qt's question about replacing it
// judged it as the system resolves it, as the checked writer writes it.
QString chooseFileToWrite(QWidget* parent, const QString& title, const QString& start, const QString& filter,
                          bool confirmOverwrite, MetadataIconProvider& icons) {
  QFileDialog dialog(parent, title);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setIconProvider(&icons);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
  if (!filter.isEmpty()) dialog.setNameFilter(filter);
  const QFileInfo info(start);
  if (info.isDir()) {
    dialog.setDirectory(start);
  } else {
    dialog.setDirectory(info.path());
    dialog.selectFile(info.fileName());
  }
  return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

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
// access), at the file the checked writer writes for it. What is not a
// regular file is passed on as chosen: printing refuses it unopened, in its
// own words.
void acceptPrintFile(QPrintDialog& dialog, QLineEdit& fileName) {
  const QString path = printFilePath(fileName.text());
  fileName.setText(path);
  const QString shown = QDir::toNativeSeparators(path);
  struct stat st {};
  const bool exists = ::stat(QFile::encodeName(writtenFile(path)).constData(), &st) == 0;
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
  MetadataIconProvider icons;
  QPrintDialog dialog(&printer, nullptr);
  // Printing has no selection and no current page to offer.
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                    QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies);
  // The file field's completer lists folders as the operator types.
  for (auto* model : dialog.findChildren<QFileSystemModel*>()) model->setIconProvider(&icons);
  QPointer<QLineEdit> fileName = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
  new OptionPruner(dialog, fileName);

  auto* browse = dialog.findChild<QToolButton*>(QStringLiteral("fileBrowser"));
  if (browse && fileName && QObject::disconnect(browse, &QAbstractButton::clicked, nullptr, nullptr)) {
    QObject::connect(browse, &QAbstractButton::clicked, &dialog, [&dialog, &icons, fileName] {
      // Overwriting is asked about on OK, once, for the path then in the field.
      const QString chosen = chooseFileToWrite(&dialog, QPrintDialog::tr("Print To File ..."),
                                               printFilePath(fileName->text()), QString(), false, icons);
      if (!chosen.isEmpty() && fileName) fileName->setText(chosen);
    });
  }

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
  MetadataIconProvider icons;
  return chooseFileToWrite(parent, QString(), QDir::current().filePath(defaultName), filter, true, icons);
}

}  // namespace orvane
