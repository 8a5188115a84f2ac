// "Print" on any paper, in either orientation, with any margins, and as the
// printer dialog's page range, copies, collation and order ask: every line of
// the report whole, inside the printable area, on the page it belongs on.
#include <QAbstractButton>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFont>
#include <QHash>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <optional>
#include <ostream>

#include "report/report_builder.h"
#include "report/report_printing.h"
#include "report/window4.h"
#include "report_test_support.h"

using namespace reporttest;

namespace {

// A line as the PDF text extractor finds it on a page.
struct PrintedLine {
  QString text;  // its words, one space apart
  QRectF box;    // in points from the paper's top-left corner
  // The same text in the same place, but for the rounding of coordinates
  // in the PDF.
  bool operator==(const PrintedLine& o) const {
    const auto near = [](const QPointF& a, const QPointF& b) { return (a - b).manhattanLength() < 0.05; };
    return text == o.text && near(box.topLeft(), o.box.topLeft()) && near(box.bottomRight(), o.box.bottomRight());
  }
};
using PrintedPage = QList<PrintedLine>;

void PrintTo(const PrintedLine& line, std::ostream* os) {
  const QRectF& b = line.box;
  *os << '"' << line.text.toStdString() << "\" at (" << b.left() << ", " << b.top() << ") to (" << b.right()
      << ", " << b.bottom() << ")";
}

// The pages of `pdf`, each with its lines from the top. The extractor's
// words are put into lines by where they stand, not in its reading order,
// which takes a table's columns one after another.
QList<PrintedPage> printedPages(const QString& pdf) {
  QXmlStreamReader xml(run("pdftotext", {"-bbox", pdf, "-"}));
  const auto number = [&xml](const char* name) { return xml.attributes().value(QLatin1String(name)).toDouble(); };
  QList<PrintedPage> words;  // each word a line of its own
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == u"page") {
      words.append(PrintedPage());
    } else if (xml.isStartElement() && xml.name() == u"word" && !words.isEmpty()) {
      const QRectF box(QPointF(number("xMin"), number("yMin")), QPointF(number("xMax"), number("yMax")));
      words.last().append({xml.readElementText(), box});
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  QList<PrintedPage> pages;
  for (PrintedPage& page : words) {
    std::sort(page.begin(), page.end(), [](const PrintedLine& a, const PrintedLine& b) {
      return std::pair(a.box.top(), a.box.left()) < std::pair(b.box.top(), b.box.left());
    });
    PrintedPage lines;
    for (const PrintedLine& word : page) {
      if (!lines.isEmpty() && qAbs(lines.last().box.top() - word.box.top()) < 0.01) {
        lines.last().text += ' ' + word.text;
        lines.last().box |= word.box;
      } else {
        lines.append(word);
      }
    }
    pages.append(lines);
  }
  return pages;
}

// The report of a whole run of 51 steps. Every log line differs from the
// others, so a line out of place shows; the second method's line is longer
// than the block is wide, and the history line is the operator's own.
QString fullRunReport() {
  orvane::ReportInputs in;
  in.date = "Saturday, 13 December 2025";
  in.time = "09:41:27";
  in.methodOn = {false, true, false, false};
  in.history = "Left M1 at rest, figure-of-eight coil; seen by JB";
  QStringList log;
  for (int step = 51; step >= 1; --step) {
    log << QString("%1  %2  %3   %4  %5")
               .arg(step, 2, 10, QChar('0'))
               .arg(30 + step * 0.75, 6, 'f', 2, QChar('0'))
               .arg(step % 3 == 0 ? "1.0" : "0.0")
               .arg(25 + step * 0.5, 6, 'f', 2, QChar('0'))
               .arg(40 + step * 0.25, 6, 'f', 2, QChar('0'));
  }
  in.responseLog = log.join('\r') + '\r';  // the log area keeps CR alone
  return orvane::buildReport(in);
}

QString withoutSpaces(QString s) { return s.remove(QRegularExpression(QStringLiteral("\\s"))); }

// Each line of `text` must be printed, in order, as the next printed line or,
// when it wraps, the next few (broken at a space or, for a word wider than
// the block, anywhere), and nothing else may be printed.
void expectEveryLineOnceInOrder(const QString& text, const QList<PrintedPage>& pages) {
  QStringList printed;
  for (const PrintedPage& page : pages) {
    for (const PrintedLine& line : page) printed << withoutSpaces(line.text);
  }
  qsizetype next = 0;
  for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
    const QString wanted = withoutSpaces(line);
    if (wanted.isEmpty()) continue;
    QString found;
    while (next < printed.size() && found.size() < wanted.size() && wanted.startsWith(found + printed[next])) {
      found += printed[next++];
    }
    ASSERT_EQ(found.toStdString(), wanted.toStdString()) << "a line missing, cut or out of order";
  }
  EXPECT_EQ(next, printed.size()) << "printed beyond the report: " << printed.mid(next).join(' ').toStdString();
}

// Every word's box inside `area`, the printable area in paper points, but
// for the extractor's rounding.
void expectInside(const QList<PrintedPage>& pages, const QRectF& area) {
  const QRectF allowed = area.adjusted(-0.5, -0.5, 0.5, 0.5);
  for (qsizetype page = 0; page < pages.size(); ++page) {
    for (const PrintedLine& line : pages[page]) {
      EXPECT_TRUE(allowed.contains(line.box)) << "page " << page + 1 << ": " << testing::PrintToString(line);
    }
  }
}

// The pages of a print of A4 without margins, the page whose printable area
// is the paper: moved by `offset`, as the block's place on another paper.
QList<PrintedPage> shifted(QList<PrintedPage> pages, const QPointF& offset) {
  for (PrintedPage& page : pages) {
    for (PrintedLine& line : page) line.box.translate(offset);
  }
  return pages;
}

struct Paper {
  const char* name;
  QPageSize size;
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  std::optional<QMarginsF> margins = std::nullopt;  // none: the margins Qt gives
};

// What the print dialog hands over besides the paper.
struct Choice {
  int fromPage = 0;  // 0: all pages
  int toPage = 0;
  int copies = 1;
  bool collate = true;
  bool lastPageFirst = false;
};

const Paper kA4{"A4 portrait without margins", QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()};
const Paper kA4QtMargins{"A4 portrait", QPageSize(QPageSize::A4)};
const Paper kLetterQtMargins{"Letter portrait", QPageSize(QPageSize::Letter)};
const Paper kA4Landscape{"A4 landscape", QPageSize(QPageSize::A4), QPageLayout::Landscape};
const Paper kA5{"A5 portrait", QPageSize(QPageSize::A5)};

class PrintLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_FALSE(tool("pdftotext").isEmpty()) << "poppler-utils is needed";
    window = Window4::instance();
    window->EditField1()->setPlainText(report);
  }
  void TearDown() override {
    if (Window4* w = Window4::existing()) w->PushButton3_Action();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Window4::setPrinterChooser(nullptr);
  }

  // "Print" into `pdf` with the paper and choice given as the printer
  // dialog would; the printer's page layout as it was printed with.
  QPageLayout print(const QString& pdf, const Paper& paper, const Choice& choice, ModalSeen* seen = nullptr) {
    QPageLayout layout;
    Window4::setPrinterChooser([&](QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(pdf);
      printer.setPageSize(paper.size);
      printer.setPageOrientation(paper.orientation);
      if (paper.margins) printer.setPageMargins(*paper.margins, QPageLayout::Point);
      if (choice.fromPage > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(choice.fromPage, choice.toPage);
      }
      printer.setCopyCount(choice.copies);
      printer.setCollateCopies(choice.collate);
      printer.setPageOrder(choice.lastPageFirst ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
      layout = printer.pageLayout();
      return true;
    });
    const ModalSeen shown = answeringModals([this] { window->PushButton1_Action(); });
    if (seen) {
      *seen = shown;
    } else {
      EXPECT_FALSE(shown.shown) << shown.text.toStdString();
    }
    return layout;
  }

  // The pages of the whole report, once, first page first, on `paper`.
  QList<PrintedPage> wholeReport(const Paper& paper) {
    const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(paper.name));
    print(pdf, paper, {});
    return printedPages(pdf);
  }

  QTemporaryDir dir;
  QString report = fullRunReport();
  Window4* window = nullptr;
};

// The paper, orientation and margins chosen never lose a line nor cut one.
// On A4 and Letter portrait, with or without Qt's margins, the report's pages
// are those of A4 without margins, moved with the printable area: the block
// of 540 x 720 points at (50, 50) as it has always been.
TEST_F(PrintLayout, EveryLineIsPrintedWholeInsideThePrintableAreaOfAnyPaper) {
  const struct {
    Paper paper;
    int pages;
    bool asOnA4;  // the same blocks as A4 without margins
  } cases[] = {
      {kA4, 2, true},
      {kA4QtMargins, 2, true},
      {{"Letter portrait without margins", QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()}, 2, true},
      {kLetterQtMargins, 2, true},
      {kA4Landscape, 3, false},
      {{"A4 landscape without margins", QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()}, 2, false},
      {kA5, 3, false},
      {{"A4 portrait with wide margins", QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(90, 100, 80, 120)},
       2, false},
      // Words wider than the block wrap anywhere.
      {{"A7 portrait", QPageSize(QPageSize::A7)}, 10, false},
      // Less than an inch beside the block's place: the block moves left.
      {{"a strip 100 x 60 points", QPageSize(QSizeF(100, 60), QPageSize::Point), QPageLayout::Portrait, QMarginsF()},
       85, false},
  };
  const QList<PrintedPage> onA4 = wholeReport(kA4);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paper.name);
    const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(c.paper.name));
    const QPageLayout layout = print(pdf, c.paper, {});
    const QList<PrintedPage> pages = printedPages(pdf);
    EXPECT_EQ(pages.size(), c.pages);
    expectInside(pages, layout.paintRect(QPageLayout::Point));
    expectEveryLineOnceInOrder(report, pages);
    if (c.asOnA4) {
      EXPECT_EQ(pages, shifted(onA4, layout.paintRect(QPageLayout::Point).topLeft()));
    }
  }
}

// The page range, copies, collation and order chosen in the printer dialog,
// each alone and together: the printed pages are the whole report's pages on
// the same paper, in the order the choice asks for.
TEST_F(PrintLayout, PageRangeCopiesCollationAndOrderAreAsChosen) {
  const struct {
    const char* name;
    Paper paper;
    Choice choice;
    QList<int> pages;  // of the whole report, numbered from 1, in printed order
  } cases[] = {
      {"pages 2 to 2", kA4Landscape, {.fromPage = 2, .toPage = 2}, {2}},
      {"pages 2 to 3", kA4Landscape, {.fromPage = 2, .toPage = 3}, {2, 3}},
      {"pages 2 to 9, past the end", kA4Landscape, {.fromPage = 2, .toPage = 9}, {2, 3}},
      {"2 copies collated", kA5, {.copies = 2, .collate = true}, {1, 2, 3, 1, 2, 3}},
      {"2 copies uncollated", kA5, {.copies = 2, .collate = false}, {1, 1, 2, 2, 3, 3}},
      {"last page first", kA4Landscape, {.lastPageFirst = true}, {3, 2, 1}},
      {"pages 1 to 2, last first, 2 copies collated", kA4Landscape,
       {.fromPage = 1, .toPage = 2, .copies = 2, .collate = true, .lastPageFirst = true}, {2, 1, 2, 1}},
      {"pages 2 to 3, last first, 3 copies uncollated", kA5,
       {.fromPage = 2, .toPage = 3, .copies = 3, .collate = false, .lastPageFirst = true}, {3, 3, 3, 2, 2, 2}},
  };
  std::map<const char*, QList<PrintedPage>> whole;
  for (const Paper& paper : {kA4Landscape, kA5}) {
    whole[paper.name] = wholeReport(paper);
    ASSERT_EQ(whole[paper.name].size(), 3) << paper.name;
    expectEveryLineOnceInOrder(report, whole[paper.name]);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(c.name));
    print(pdf, c.paper, c.choice);
    QList<PrintedPage> expected;
    for (const int page : c.pages) expected << whole[c.paper.name][page - 1];
    EXPECT_EQ(printedPages(pdf), expected);
  }
}

// The control `name` of the window `window`, or null after a failure.
template <typename Control>
Control* control(QWidget* window, const char* name) {
  auto* found = window->findChild<Control*>(QLatin1String(name));
  if (!found) ADD_FAILURE() << "no " << name << " in " << window->metaObject()->className();
  return found;
}

// The printer dialog as the operator uses it: "Print to File (PDF)", then
// Properties, Landscape, then pages 1 to 2, 2 copies uncollated, reverse.
// The PDF holds exactly those pages, in that order.
TEST_F(PrintLayout, WhatTheOperatorChoosesInThePrinterDialogIsPrinted) {
  const QList<PrintedPage> whole = wholeReport(kA4Landscape);
  ASSERT_EQ(whole.size(), 3);
  const QString pdf = dir.filePath("chosen.pdf");
  Window4::setPrinterChooser(nullptr);
  // Each control is set as a click or a typed value would set it; a button
  // that opens a window of its own is pressed from its own timer, so that
  // this poll runs again inside that window's event loop.
  const auto press = [](QAbstractButton* button) { QTimer::singleShot(0, button, [button] { button->click(); }); };
  int step = 0;
  QStringList messages;
  QTimer poll;
  poll.setInterval(0);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      messages << box->text();
      box->reject();
    } else if (auto* dialog = qobject_cast<QPrintDialog*>(modal); dialog && step == 0) {
      auto* printers = control<QComboBox>(modal, "printers");
      auto* fileName = control<QLineEdit>(modal, "filename");
      auto* properties = control<QPushButton>(modal, "properties");
      if (!printers || !fileName || !properties) return dialog->reject();
      printers->setCurrentIndex(printers->findText(QStringLiteral("Print to File (PDF)")));
      fileName->setText(pdf);
      ++step;
      press(properties);
    } else if (modal && !qobject_cast<QPrintDialog*>(modal) && step == 1) {
      auto* landscape = control<QRadioButton>(modal, "landscape");
      auto* buttons = modal->findChild<QDialogButtonBox*>();
      if (!landscape || !buttons) return qobject_cast<QDialog*>(modal)->reject();
      landscape->click();
      ++step;
      press(buttons->button(QDialogButtonBox::Ok));
    } else if (dialog && step == 2) {
      auto* range = control<QRadioButton>(modal, "printRange");
      auto* from = control<QSpinBox>(modal, "from");
      auto* to = control<QSpinBox>(modal, "to");
      auto* copies = control<QSpinBox>(modal, "copies");
      auto* collate = control<QCheckBox>(modal, "collate");
      auto* reverse = control<QCheckBox>(modal, "reverse");
      auto* buttons = dialog->findChild<QDialogButtonBox*>();
      if (!range || !from || !to || !copies || !collate || !reverse || !buttons) return dialog->reject();
      range->click();
      from->setValue(1);
      to->setValue(2);
      copies->setValue(2);
      collate->setChecked(false);
      reverse->setChecked(true);
      ++step;
      press(buttons->button(QDialogButtonBox::Ok));
    }
  });
  poll.start();
  window->PushButton1_Action();
  poll.stop();
  EXPECT_EQ(step, 3);
  EXPECT_EQ(messages, QStringList());
  EXPECT_EQ(printedPages(pdf), (QList<PrintedPage>{whole[1], whole[1], whole[0], whole[0]}));
}

// A line wider than the printable area, but not than the block, wraps whole
// where the area is narrower than the block: A4 with Qt's margins is 575
// points wide, and the line would run past the paper's edge at 540.
TEST_F(PrintLayout, ALineWiderThanThePrintableAreaWrapsInsideIt) {
  const QString line = QStringLiteral("Seen by JB and KL: threshold confirmed twice, the coil held by hand, fine.");
  window->EditField1()->setPlainText(line);
  const struct {
    Paper paper;
    int printedLines;
  } cases[] = {{kA4, 1}, {kA4QtMargins, 2}, {kLetterQtMargins, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paper.name);
    const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(c.paper.name));
    const QPageLayout layout = print(pdf, c.paper, {});
    const QList<PrintedPage> pages = printedPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].size(), c.printedLines);
    expectInside(pages, layout.paintRect(QPageLayout::Point));
    expectEveryLineOnceInOrder(line, pages);
  }
}

// When nothing whole can be printed the operator is told why, and the file
// chosen is left as it was: a report page cannot be made up.
TEST_F(PrintLayout, NothingIsPrintedWhenTheRangeHoldsNoPageOrTheLinesDoNotFit) {
  const struct {
    const char* name;
    Paper paper;
    Choice choice;
    const char* reason;
  } cases[] = {
      {"a range past the end", kA4, {.fromPage = 3, .toPage = 5},
       "The pages chosen (3-5) are not in the report, which has 2 pages."},
      {"a page lower than a line",
       {"a page lower than a line", QPageSize(QSizeF(300, 12), QPageSize::Point), QPageLayout::Portrait, QMarginsF()},
       {},
       "The page is too small to hold a line of the report."},
      {"a page narrower than a letter",
       {"a page narrower than a letter", QPageSize(QSizeF(6, 300), QPageSize::Point), QPageLayout::Portrait,
        QMarginsF()},
       {},
       "The page is too small to hold a line of the report."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(c.name));
    ASSERT_TRUE(writeFile(pdf, "the old printout"));
    ModalSeen seen;
    print(pdf, c.paper, c.choice, &seen);
    EXPECT_TRUE(seen.shown);
    EXPECT_TRUE(seen.text.contains(QDir::toNativeSeparators(pdf))) << seen.text.toStdString();
    EXPECT_TRUE(seen.text.endsWith(QString::fromUtf8(c.reason))) << seen.text.toStdString();
    EXPECT_EQ(readAll(pdf), "the old printout");
  }
}

// A PDF writer whose metrics and paint engine a printer can borrow.
class PdfSheets : public QPdfWriter {
 public:
  using QPdfWriter::metric;
  using QPdfWriter::QPdfWriter;
  QPaintEngine* engine() const { return paintEngine(); }
};

// The engine of a printer that hands its job to a print server, which makes
// the copies itself when it says so: the pages land in a PDF in memory.
class ServerEngine : public QPrintEngine {
 public:
  ServerEngine(PdfSheets& sheets, bool makesCopies) : sheets_(sheets), makesCopies_(makesCopies) {}
  void setProperty(PrintEnginePropertyKey key, const QVariant& value) override { properties_[key] = value; }
  QVariant property(PrintEnginePropertyKey key) const override {
    switch (key) {
      case PPK_SupportsMultipleCopies: return makesCopies_;
      case PPK_QPageLayout: return QVariant::fromValue(sheets_.pageLayout());
      case PPK_Resolution: return sheets_.resolution();
      case PPK_CopyCount: return properties_.value(key, 1);
      case PPK_CollateCopies: return properties_.value(key, true);
      default: return properties_.value(key);
    }
  }
  bool newPage() override { return sheets_.newPage(); }
  bool abort() override { return false; }
  int metric(QPaintDevice::PaintDeviceMetric m) const override { return sheets_.metric(m); }
  QPrinter::PrinterState printerState() const override {
    return sheets_.engine()->isActive() ? QPrinter::Active : QPrinter::Idle;
  }

 private:
  PdfSheets& sheets_;
  bool makesCopies_;
  QHash<PrintEnginePropertyKey, QVariant> properties_;
};

class ServerPrinter : public QPrinter {
 public:
  ServerPrinter(ServerEngine& engine, PdfSheets& sheets) : QPrinter(QPrinter::HighResolution) {
    setEngines(&engine, sheets.engine());
  }
};

// A printer whose engine makes the copies gets each chosen page once, in the
// chosen order; the print server repeats them. One that cannot make copies
// gets them all painted.
TEST_F(PrintLayout, CopiesArePaintedOnlyWhenThePrintersEngineDoesNotMakeThem) {
  const QList<PrintedPage> whole = wholeReport(kA4Landscape);
  ASSERT_EQ(whole.size(), 3);
  const struct {
    bool engineMakesCopies;
    QList<int> pages;
  } cases[] = {{true, {3, 2}}, {false, {3, 2, 3, 2}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.engineMakesCopies ? "the engine makes copies" : "the engine makes no copies");
    QBuffer job;
    job.open(QIODevice::WriteOnly);
    PdfSheets sheets(&job);
    sheets.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10)));
    ServerEngine engine(sheets, c.engineMakesCopies);
    ServerPrinter printer(engine, sheets);
    ASSERT_TRUE(printer.outputFileName().isEmpty());
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 3);
    printer.setCopyCount(2);
    printer.setCollateCopies(true);
    printer.setPageOrder(QPrinter::LastPageFirst);
    QString error;
    ASSERT_TRUE(orvane::printReportText(printer, report, window->EditField1()->font(), &error))
        << error.toStdString();
    const QString pdf = dir.filePath("job.pdf");
    ASSERT_TRUE(writeFile(pdf, job.data()));
    QList<PrintedPage> expected;
    for (const int page : c.pages) expected << whole[page - 1];
    EXPECT_EQ(printedPages(pdf), expected);
  }
}

}  // namespace
