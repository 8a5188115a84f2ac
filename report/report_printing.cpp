#include "report/report_printing.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "app/regular_file.h"

namespace {

// Printing numbers, in points (1/72 inch) of the page.
constexpr double kPrintLeft = 50;
constexpr double kPrintTop = 50;
constexpr double kPrintWidth = 540;
constexpr double kPrintBlockHeight = 720;

}  // namespace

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
