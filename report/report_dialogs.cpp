#include "report/report_dialogs.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

#include "app/regular_file.h"

namespace orvane {

// On OK, Qt's own dialog checks a file path by opening it for appending, which
// waits for ever on a FIFO without a reader, and opens a device. We look at
// the path first, with stat only. A path that is not a regular file closes the
// dialog as chosen, so that printing refuses it, unopened, in its own words.
// The dialog's insides are not public: when its button box is not found the
// plain dialog is left as it is; when its path field or its check is not
// found, OK accepts without Qt's check, and printing's own check still holds.
bool showPrinterDialog(QPrinter& printer) {
  QPrintDialog dialog(&printer, nullptr);
  auto* buttons = dialog.findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
  if (buttons && QObject::disconnect(buttons, &QDialogButtonBox::accepted, &dialog, nullptr)) {
    QPointer<QLineEdit> fileName = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    const bool qtCheck = fileName && dialog.metaObject()->indexOfSlot("_q_checkFields()") >= 0;
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, &printer, fileName, qtCheck] {
      const QString path = fileName && fileName->isEnabled() ? fileName->text() : QString();
      if (!notRegularFileReason(path).isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        dialog.done(QDialog::Accepted);
      } else if (!qtCheck || !QMetaObject::invokeMethod(&dialog, "_q_checkFields")) {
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
