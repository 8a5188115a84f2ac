#include "report/window4.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "app/file_types.h"
#include "app/regular_file.h"
#include "mainwindow/control_table.h"

namespace {

QPointer<Window4> openWindow;
Window4::PrinterChooser printerChooser;
Window4::SavePathChooser savePathChooser;

// Printing numbers, in points (1/72 inch) of the page.
constexpr double kPrintLeft = 50;
constexpr double kPrintTop = 50;
constexpr double kPrintWidth = 540;
constexpr double kPrintBlockHeight = 720;

constexpr FontSpec kCourier12{.family = "Courier", .size = 12};
constexpr FontSpec kTimes12{.family = "Times", .size = 12};

constexpr ControlSpec kControls[] = {
    {.name = "EditField1", .kind = ControlKind::TextArea, .left = 0, .top = 0, .width = 550,
     .height = 480, .text = "", .font = kCourier12},
    {.name = "PushButton1", .kind = ControlKind::PushButton, .left = 562, .top = 14, .width = 69,
     .height = 20, .text = "Print", .font = kTimes12},
    {.name = "PushButton2", .kind = ControlKind::PushButton, .left = 562, .top = 46, .width = 69,
     .height = 20, .text = "Save", .font = kTimes12},
    {.name = "PushButton3", .kind = ControlKind::PushButton, .left = 562, .top = 78, .width = 69,
     .height = 20, .text = "Close", .font = kTimes12},
};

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

}  // namespace

Window4::Window4(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  Layout();
  CreateControls();
}

Window4* Window4::existing() {
  // A closed window waits for its deletion; it is no longer the open one.
  if (openWindow && openWindow->isHidden()) {
    openWindow->deleteLater();
    openWindow = nullptr;
  }
  return openWindow.data();
}

Window4* Window4::instance() {
  if (!existing()) {
    openWindow = new Window4();
    openWindow->show();
  }
  return openWindow.data();
}

void Window4::bringToFront() {
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  show();
  raise();
  activateWindow();
}

void Window4::Layout() {
  // An ordinary document window without a close button: only "Close" closes it.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
  setWindowTitle(QStringLiteral("Output"));
  resize(640, 480);
  setMinimumSize(64, 64);
  setMaximumSize(32000, 32000);
}

void Window4::CreateControls() {
  // No layout manager: the text area keeps its size when the window is resized.
  createControls(this, kControls);
  connect(PushButton1(), &QPushButton::clicked, this, &Window4::PushButton1_Action);
  connect(PushButton2(), &QPushButton::clicked, this, &Window4::PushButton2_Action);
  connect(PushButton3(), &QPushButton::clicked, this, &Window4::PushButton3_Action);
}

QPlainTextEdit* Window4::EditField1() const {
  return findChild<QPlainTextEdit*>(QStringLiteral("EditField1"));
}
QPushButton* Window4::PushButton1() const {
  return findChild<QPushButton*>(QStringLiteral("PushButton1"));
}
QPushButton* Window4::PushButton2() const {
  return findChild<QPushButton*>(QStringLiteral("PushButton2"));
}
QPushButton* Window4::PushButton3() const {
  return findChild<QPushButton*>(QStringLiteral("PushButton3"));
}

void Window4::setPrinterChooser(PrinterChooser chooser) { printerChooser = std::move(chooser); }
void Window4::setSavePathChooser(SavePathChooser chooser) { savePathChooser = std::move(chooser); }

void Window4::PushButton1_Action() {
  QPrinter printer(QPrinter::HighResolution);
  const bool chosen = printerChooser ? printerChooser(printer) : showPrinterDialog(printer);
  if (!chosen) return;
  QString error;
  if (!orvane::printReportText(printer, EditField1()->toPlainText(), EditField1()->font(), &error)) {
    const QString file = printer.outputFileName();
    QMessageBox::warning(this, QStringLiteral("Print"),
                         QStringLiteral("Printing failed: the report could not be printed to \"%1\".\n\n%2")
                             .arg(file.isEmpty() ? printer.printerName() : QDir::toNativeSeparators(file), error));
  }
}

void Window4::PushButton2_Action() {
  const QString filter = FileTypes::dialogFilter(QStringLiteral("application/rtf"));
  const QString defaultName = QStringLiteral("Untitled.rtf");
  const QString path = savePathChooser ? savePathChooser(this, filter, defaultName)
                                       : showSaveDialog(this, filter, defaultName);
  if (path.isEmpty()) return;
  saveOrWarn(this, QStringLiteral("Save"), QStringLiteral("The report"), path,
             EditField1()->toPlainText().toUtf8());
}

void Window4::PushButton3_Action() { close(); }

namespace orvane {

namespace {

// A PDF ends with "startxref", the offset of its cross-reference table, and
// "%%EOF". One cut short lacks that end, and one that lost bytes midway no
// longer has the table at that offset.
bool isWholePdf(const QByteArray& pdf) {
  if (!pdf.startsWith("%PDF-")) return false;
  const qsizetype at = pdf.lastIndexOf("startxref");
  if (at < 0) return false;
  const QList<QByteArray> end = pdf.mid(at + 9).simplified().split(' ');
  if (end.size() != 2 || end[1] != "%%EOF") return false;
  bool ok = false;
  const qint64 table = end[0].toLongLong(&ok);
  return ok && table >= 0 && table < at && pdf.mid(table, 4) == "xref";
}

// Each line of the report with the block it is printed in.
struct PlacedLine {
  QTextLine line;
  QPointF origin;  // of its paragraph, in document points
};
using Blocks = QList<QList<PlacedLine>>;

// Paints the blocks one per page, in points, on a printer or a PDF writer
// alike. Returns why it failed, or null.
const char* paintBlocks(QPagedPaintDevice& device, const Blocks& blocks) {
  QPainter painter;
  if (!painter.begin(&device)) return "The printer could not be started.";
  painter.scale(device.logicalDpiX() / 72.0, device.logicalDpiY() / 72.0);
  painter.setPen(Qt::black);
  for (qsizetype i = 0; i < blocks.size(); ++i) {
    if (i > 0 && !device.newPage()) {
      painter.end();
      return "The printer reported an error.";
    }
    painter.save();
    painter.translate(kPrintLeft, kPrintTop - i * kPrintBlockHeight);
    for (const PlacedLine& placed : blocks[i]) placed.line.draw(&painter, placed.origin);
    painter.restore();
  }
  return painter.end() ? nullptr : "The printer reported an error.";
}

}  // namespace

bool printReportText(QPrinter& printer, const QString& text, const QFont& font, QString* error) {
  const auto fail = [error](const QString& reason) {
    if (error) *error = reason;
    return false;
  };
  QTextDocument doc;
  doc.setUseDesignMetrics(true);
  doc.setDocumentMargin(0);
  // The document is laid out in points; a font's design size is its size there.
  QFont f = font;
  if (f.pixelSize() <= 0) f.setPixelSize(qMax(1, qRound(f.pointSizeF())));
  doc.setDefaultFont(f);
  doc.setPlainText(text);
  // The page size makes the layout move a line that would cross a block's
  // foot to the next block, so no line is cut in two.
  doc.setPageSize(QSizeF(kPrintWidth, kPrintBlockHeight));

  // Each line goes to the block its top falls in; drawing line by line puts
  // every line on exactly one page, with no clipped copies on its neighbours.
  Blocks blocks(1);
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    const QPointF origin = doc.documentLayout()->blockBoundingRect(b).topLeft();
    const QTextLayout* layout = b.layout();
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      const auto index = static_cast<qsizetype>((origin.y() + line.y() + 0.01) / kPrintBlockHeight);
      if (blocks.size() <= index) blocks.resize(index + 1);
      blocks[index].append({line, origin});
    }
  }

  const QString file = printer.outputFileName();
  if (file.isEmpty()) {
    if (const char* why = paintBlocks(printer, blocks)) return fail(QString::fromLatin1(why));
    if (printer.printerState() == QPrinter::Error) return fail(QStringLiteral("The printer reported an error."));
    return true;
  }

  // A file is printed as Save writes: nothing but a regular file is replaced,
  // and the printer never opens it, since opening a FIFO waits and opening a
  // device writes into it. The PDF is made in memory with the printer's page
  // and handed whole to the checked writer, which puts it in place only once
  // it is all written, so a failure leaves the old file as it was.
  if (const QString refused = notRegularFileReason(file); !refused.isEmpty()) return fail(refused);
  QBuffer pdf;
  pdf.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&pdf);
    writer.setPdfVersion(printer.pdfVersion());
    writer.setResolution(printer.resolution());
    writer.setPageLayout(printer.pageLayout());
    writer.setTitle(printer.docName());
    writer.setCreator(printer.creator());
    if (paintBlocks(writer, blocks)) return fail(QStringLiteral("The PDF could not be made."));
  }
  if (!isWholePdf(pdf.data())) return fail(QStringLiteral("The PDF could not be made."));
  return writeRegularFile(file, pdf.data(), error);
}

}  // namespace orvane
