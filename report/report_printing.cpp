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
#include <QTextOption>
#include <algorithm>
#include <utility>

#include "app/regular_file.h"

namespace {

// Printing numbers, in points (1/72 inch) of the page.
constexpr double kPrintLeft = 50;
constexpr double kPrintTop = 50;
constexpr double kPrintWidth = 540;
constexpr double kPrintBlockHeight = 720;
// On a printable area too small for the block at its place, the block keeps
// at least this much room before it gives up any of its offset.
constexpr double kLeastBlockRoom = 72;
// What a line may stick out of its block by the layout's rounding.
constexpr double kLayoutSlack = 0.01;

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

// The block on a page whose printable area is `area`, in points from the
// area's top-left corner: (50, 50), 540 x 720, as it has always been,
// wherever the area holds that. On a smaller area the block ends at the
// area's right and bottom edges; only where that would leave less than an
// inch does it move towards the area's corner.
QRectF blockFrame(const QSizeF& area) {
  const auto fit = [](double room, double offset, double size) {
    const double at = qBound(0.0, room - kLeastBlockRoom, offset);
    return std::pair{at, qMin(size, room - at)};
  };
  const auto [left, width] = fit(area.width(), kPrintLeft, kPrintWidth);
  const auto [top, height] = fit(area.height(), kPrintTop, kPrintBlockHeight);
  return {left, top, width, height};
}

// Each line of the report with the block it is printed in.
struct PlacedLine {
  QTextLine line;
  QPointF origin;  // of its paragraph, in document points
};
using Blocks = QList<QList<PlacedLine>>;

// Sorts the lines of `doc`, laid out in pages of one block each, into their
// blocks: each line goes to the block its top falls in, so drawing line by
// line puts every line on exactly one page, with no clipped copies on its
// neighbours. Empty when a line is wider or taller than a block and could
// only be printed cut.
Blocks placeLines(const QTextDocument& doc, const QSizeF& block) {
  Blocks blocks(1);
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    const QPointF origin = doc.documentLayout()->blockBoundingRect(b).topLeft();
    const QTextLayout* layout = b.layout();
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      if (line.naturalTextWidth() > block.width() + kLayoutSlack || line.height() > block.height() + kLayoutSlack) {
        return {};
      }
      const auto index = static_cast<qsizetype>((origin.y() + line.y() + kLayoutSlack) / block.height());
      if (blocks.size() <= index) blocks.resize(index + 1);
      blocks[index].append({line, origin});
    }
  }
  return blocks;
}

// The pages to paint, numbered from 1, in the order they leave the printer:
// those of the chosen page range (all when none is chosen; there is no
// selection or current page to print), last first when so chosen, `copies`
// times over, each copy whole before the next when collated.
QList<int> sheets(const QPrinter& printer, int pageCount, int copies) {
  const QPageRanges ranges = printer.pageRanges();
  const bool ranged = printer.printRange() == QPrinter::PageRange && !ranges.isEmpty();
  QList<int> pages;
  for (int page = 1; page <= pageCount; ++page) {
    if (!ranged || ranges.contains(page)) pages << page;
  }
  if (printer.pageOrder() == QPrinter::LastPageFirst) std::reverse(pages.begin(), pages.end());
  QList<int> out;
  if (printer.collateCopies()) {
    for (int copy = 0; copy < copies; ++copy) out << pages;
  } else {
    for (const int page : pages) out << QList<int>(copies, page);
  }
  return out;
}

// Paints the chosen pages one block per page, in points, on a printer or a
// PDF writer alike. Returns why it failed, or null.
const char* paintSheets(QPagedPaintDevice& device, const Blocks& blocks, const QList<int>& pages,
                        const QRectF& frame) {
  QPainter painter;
  if (!painter.begin(&device)) return "The printer could not be started.";
  painter.scale(device.logicalDpiX() / 72.0, device.logicalDpiY() / 72.0);
  painter.setPen(Qt::black);
  for (qsizetype i = 0; i < pages.size(); ++i) {
    if (i > 0 && !device.newPage()) {
      painter.end();
      return "The printer reported an error.";
    }
    const int index = pages[i] - 1;
    painter.save();
    painter.translate(frame.left(), frame.top() - index * frame.height());
    for (const PlacedLine& placed : blocks[index]) placed.line.draw(&painter, placed.origin);
    painter.restore();
  }
  return painter.end() ? nullptr : "The printer reported an error.";
}

QString noPagesChosen(const QPrinter& printer, qsizetype pageCount) {
  return QStringLiteral("The pages chosen (%1) are not in the report, which has %2 %3.")
      .arg(printer.pageRanges().toString())
      .arg(pageCount)
      .arg(pageCount == 1 ? QStringLiteral("page") : QStringLiteral("pages"));
}

}  // namespace

bool printReportText(QPrinter& printer, const QString& text, const QFont& font, QString* error) {
  const auto fail = [error](const QString& reason) {
    if (error) *error = reason;
    return false;
  };
  const QRectF frame = blockFrame(printer.pageLayout().paintRect(QPageLayout::Point).size());
  QTextDocument doc;
  doc.setUseDesignMetrics(true);
  doc.setDocumentMargin(0);
  // A word wider than the block is broken where it reaches the block's edge
  // rather than left sticking out of it.
  QTextOption wrapping = doc.defaultTextOption();
  wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  doc.setDefaultTextOption(wrapping);
  // The document is laid out in points; a font's design size is its size there.
  QFont f = font;
  if (f.pixelSize() <= 0) f.setPixelSize(qMax(1, qRound(f.pointSizeF())));
  doc.setDefaultFont(f);
  doc.setPlainText(text);
  // The page size makes the layout move a line that would cross a block's
  // foot to the next block, so no line is cut in two.
  Blocks blocks;
  if (!frame.isEmpty()) {
    doc.setPageSize(frame.size());
    blocks = placeLines(doc, frame.size());
  }
  if (blocks.isEmpty()) return fail(QStringLiteral("The page is too small to hold a line of the report."));

  const QString file = printer.outputFileName();
  // A print server makes the copies itself when the printer's engine says
  // so, and asked for them again would print copies of copies. A PDF file
  // holds every copy: nothing makes copies of a file.
  const bool copiesMadeHere = !file.isEmpty() || !printer.supportsMultipleCopies();
  const QList<int> pages = sheets(printer, blocks.size(), copiesMadeHere ? qMax(1, printer.copyCount()) : 1);
  if (pages.isEmpty()) return fail(noPagesChosen(printer, blocks.size()));

  if (file.isEmpty()) {
    if (const char* why = paintSheets(printer, blocks, pages, frame)) return fail(QString::fromLatin1(why));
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
    if (paintSheets(writer, blocks, pages, frame)) return fail(QStringLiteral("The PDF could not be made."));
  }
  if (!isWholePdf(pdf.data())) return fail(QStringLiteral("The PDF could not be made."));
  return writeRegularFile(file, pdf.data(), error);
}

}  // namespace orvane
