// The output window: its stored look, "Save", "Print" and "Close".
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <cerrno>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include "report/report_builder.h"
#include "report/window4.h"
#include "report_test_support.h"
#include "tests/system_error.h"

using reporttest::answeringModals;
using reporttest::readAll;
using reporttest::run;
using reporttest::tool;
using reporttest::writeFile;
using errortest::systemErrorText;

namespace {

// Every test starts with no output window and the real dialogs replaced.
class OutputWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The choosers read chosenPath, pdfPath and printChosen only when called, so a test steers
    // each dialog by setting those fields before it presses a button. This one also counts its
    // calls and records the filter and the suggested name it was offered.
    // CancelledDialogsWriteAndPrintNothing clears chosenPath to act as a cancelled dialog.
    Window4::setSavePathChooser([this](QWidget*, const QString& filter, const QString& name) {
      ++saveDialogs;
      offeredFilter = filter;
      offeredName = name;
      return chosenPath;
    });
    // A PDF on an A4 page without margins, so page points are block points.
    Window4::setPrinterChooser([this](QPrinter& printer) {
      ++printDialogs;
      printer.setOutputFormat(QPrinter::PdfFormat);
      // The file name is set on every call, so a test that changes pdfPath before printing gets
      // its PDF at the new place.
      printer.setOutputFileName(pdfPath);
      printer.setPageSize(QPageSize(QPageSize::A4));
      printer.setPageMargins(QMarginsF(0, 0, 0, 0));
      // Returning printChosen leaves the printer unused when it is false, as a cancelled dialog
      // would; CancelledDialogsWriteAndPrintNothing expects no file then.
      return printChosen;
    });
  }
  void TearDown() override {
    // The window is closed through its Close action, and deferred deletes are flushed, so the next
    // test's Window4::instance() builds a fresh window; CloseDeletesTheWindowAndTheNextOneIsFresh
    // shows the old one lingers until that flush. The choosers are reset after this, so no lambda
    // holding this fixture's `this` outlives it.
    if (Window4* w = Window4::existing()) w->PushButton3_Action();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Window4::setSavePathChooser(nullptr);
    Window4::setPrinterChooser(nullptr);
  }

  Window4* windowWith(const QString& text) {
    // instance() returns the open window when there is one, as the two equal pointers in
    // StoredPropertiesAndControls show, so the text set here replaces whatever an earlier case
    // left.
    Window4* w = Window4::instance();
    w->EditField1()->setPlainText(text);
    return w;
  }

  QTemporaryDir dir;
  QString chosenPath;
  // dir is declared before pdfPath, so it is already made when this initializer asks it for a
  // path.
  QString pdfPath = dir.filePath("out.pdf");
  bool printChosen = true;
  int saveDialogs = 0;
  int printDialogs = 0;
  QString offeredFilter;
  QString offeredName;
};

int pdfPages(const QString& pdf) {
  // mid(6) skips the six characters of "Pages:". For a line "Pages:          3" the result is 3.
  for (const QString& line : run("pdfinfo", {pdf}).split('\n')) {
    if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
  }
  // -1 when no such line is found, for instance when pdfinfo fails, so a check for one page fails
  // instead of passing.
  return -1;
}

// The box, in points, around the inked pixels of one page, rendered at two
// pixels per point so that thin antialiased strokes count too.
QRectF inkBox(const QString& pdf, int page, const QString& prefix) {
  const QString n = QString::number(page);
  // At 144 pixels per inch, each PDF point of 1/72 inch is two pixels. -singlefile names the image
  // prefix.pgm with no page suffix, which the next line relies on.
  run("pdftoppm", {"-r", "144", "-gray", "-f", n, "-l", n, "-singlefile", pdf, prefix});
  QImage img(prefix + ".pgm");
  QRect box;
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      // A grey value under 200 counts as ink. A blank page leaves box empty, and its zero size is
      // what the caller then sees.
      if (qGray(img.pixel(x, y)) < 200) box |= QRect(x, y, 1, 1);
    }
  }
  // Halving turns pixels back into points: a pixel box from x 100, 40 wide, becomes left 50
  // points, 20 points wide.
  return QRectF(box.left() / 2.0, box.top() / 2.0, box.width() / 2.0, box.height() / 2.0);
}

}  // namespace

TEST_F(OutputWindow, StoredPropertiesAndControls) {
  Window4* w = Window4::instance();
  EXPECT_EQ(w, Window4::instance());
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->isModal());
  EXPECT_EQ(w->windowTitle(), "Output");
  EXPECT_EQ(w->size(), QSize(640, 480));
  EXPECT_EQ(w->minimumSize(), QSize(64, 64));
  EXPECT_EQ(w->maximumSize(), QSize(32000, 32000));
  const Qt::WindowFlags f = w->windowFlags();
  // The title bar offers no close button, which leaves the Close button as the way to shut the
  // window.
  EXPECT_FALSE(f.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_TRUE(f.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(f.testFlag(Qt::WindowMaximizeButtonHint));

  QPlainTextEdit* area = w->EditField1();
  ASSERT_TRUE(area);
  EXPECT_EQ(area->geometry(), QRect(0, 0, 550, 480));
  EXPECT_FALSE(area->isReadOnly());
  EXPECT_TRUE(area->toPlainText().isEmpty());
  EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(area->font().family(), "Courier");
  EXPECT_EQ(area->font().pixelSize(), 12);

  const struct {
    QPushButton* button;
    const char* caption;
    QRect place;
  } buttons[] = {
      {w->PushButton1(), "Print", {562, 14, 69, 20}},
      {w->PushButton2(), "Save", {562, 46, 69, 20}},
      {w->PushButton3(), "Close", {562, 78, 69, 20}},
  };
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.caption);
    ASSERT_TRUE(b.button);
    EXPECT_EQ(b.button->text(), b.caption);
    EXPECT_EQ(b.button->geometry(), b.place);
    EXPECT_EQ(b.button->font().family(), "Times");
    EXPECT_TRUE(b.button->isEnabled());
  }
  // The picture is only saved for a person to look at; nothing in the test reads it back.
  w->grab().save(QDir::temp().filePath("orvane-window4.png"));
}

TEST_F(OutputWindow, ResizingLeavesTheTextAreaAndButtonsInPlace) {
  Window4* w = Window4::instance();
  w->resize(900, 700);
  // The text area and the buttons keep their fixed geometry at 900 by 700, so nothing lays them
  // out again on resize.
  EXPECT_EQ(w->EditField1()->geometry(), QRect(0, 0, 550, 480));
  EXPECT_EQ(w->PushButton3()->geometry(), QRect(562, 78, 69, 20));
}

TEST_F(OutputWindow, CloseDeletesTheWindowAndTheNextOneIsFresh) {
  Window4* w = windowWith("edited report");
  QPointer<Window4> old = w;
  QTest::mouseClick(w->PushButton3(), Qt::LeftButton);
  // existing() is null as soon as Close is clicked, but the old object is deleted only when
  // deferred deletes run. That is why the QPointer is checked only after sendPostedEvents.
  EXPECT_EQ(Window4::existing(), nullptr);
  Window4* fresh = Window4::instance();
  EXPECT_NE(fresh, old.data());
  EXPECT_TRUE(fresh->EditField1()->toPlainText().isEmpty());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(old.isNull());
  EXPECT_EQ(Window4::instance(), fresh);
}

TEST_F(OutputWindow, SaveWritesExactlyTheTextAreaText) {
  const struct {
    const char* name;
    QString text;
  } cases[] = {
      {"empty", ""},
      {"one line, no line end", "HISTORY:"},
      {"report lines", "____\n\nTMS Orvane (ORVN)\nHISTORY:\n\n03  023.50  0.0   000.00  100.00\n\n"},
      {"not ASCII", QString::fromUtf8("Müller µV ±")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Window4* w = windowWith(c.text);
    // Each case names its own file, for instance "empty.rtf". The saved bytes are the text's UTF-8
    // with no RTF markup, despite the extension.
    chosenPath = dir.filePath(QString("%1.rtf").arg(c.name));
    const auto seen = answeringModals([&] { QTest::mouseClick(w->PushButton2(), Qt::LeftButton); });
    EXPECT_FALSE(seen.shown);
    EXPECT_EQ(readAll(chosenPath), w->EditField1()->toPlainText().toUtf8());
    EXPECT_EQ(w->EditField1()->toPlainText(), c.text);
  }
  EXPECT_EQ(offeredFilter, "application/rtf (*.rtf)");
  EXPECT_EQ(offeredName, "Untitled.rtf");
}

TEST_F(OutputWindow, SaveTakesTheOperatorsEditsAndSavingAgainReplacesTheFile) {
  Window4* w = windowWith("HISTORY:\n");
  chosenPath = dir.filePath("Untitled.rtf");
  // The first save writes "HISTORY:\n". The keys typed after it append "seen by JB" with no line
  // end, and the second save replaces the file after a second dialog.
  w->PushButton2_Action();
  EXPECT_EQ(readAll(chosenPath), "HISTORY:\n");

  w->EditField1()->moveCursor(QTextCursor::End);
  QTest::keyClicks(w->EditField1(), "seen by JB");
  w->PushButton2_Action();
  EXPECT_EQ(readAll(chosenPath), "HISTORY:\nseen by JB");
  EXPECT_EQ(saveDialogs, 2);
}

// What the report holds, what is typed and what is pasted is saved as it
// stands: no-break spaces stay, and each line break, Shift+Enter's too, is
// written as "\n".
TEST_F(OutputWindow, SaveWritesEveryCharacterAsItStands) {
  const QString nbsp(QChar(0x00A0)), narrow(QChar(0x202F));
  // A report's time stamp may hold a narrow no-break space in some locales.
  Window4* w = windowWith("45" + nbsp + "%\r\n7:04:24" + narrow + "PM\r\n");
  QPlainTextEdit* area = w->EditField1();
  area->moveCursor(QTextCursor::End);
  QTest::keyClicks(area, "typed 3");
  // The key event carries the no-break space as its text, so it is typed as one character between
  // "typed 3" and "mV".
  QTest::sendKeyEvent(QTest::Click, area, Qt::Key_unknown, nbsp, Qt::NoModifier);
  QTest::keyClicks(area, "mV");
  QTest::keyClick(area, Qt::Key_Return, Qt::ShiftModifier);
  QGuiApplication::clipboard()->setText("pasted 50" + narrow + "%" + nbsp + "end");
  QTest::keyClick(area, Qt::Key_V, Qt::ControlModifier);

  chosenPath = dir.filePath("held.rtf");
  const auto seen = answeringModals([&] { w->PushButton2_Action(); });
  EXPECT_FALSE(seen.shown);
  // No "\r" survives, and nothing follows "end" because the paste ends the text.
  EXPECT_EQ(readAll(chosenPath),
            ("45" + nbsp + "%\n7:04:24" + narrow + "PM\ntyped 3" + nbsp + "mV\npasted 50" + narrow + "%" + nbsp + "end")
                .toUtf8());
}

// Printing lays out that same text: a no-break space keeps "45 %" together
// on the next line where a plain space would let "%" wrap on its own. The
// block is 75 characters of Courier wide.
TEST_F(OutputWindow, PrintKeepsNoBreakSpaces) {
  ASSERT_FALSE(tool("pdftotext").isEmpty()) << "poppler-utils is needed";
  const struct {
    const char* name;
    QChar space;
    const char* secondLine;
  } cases[] = {{"no-break space", QChar(0x00A0), "45"}, {"plain space", QChar(' '), "%"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The line is 72 "a"s, a space, "45", the tested space and "%", which is 77 characters against
    // a 75-character block. With a plain space the break may fall after "45" (72 + 1 + 2 = 75),
    // leaving "%" alone on the second line. With a no-break space "45 %" is one unit of 4
    // characters (72 + 1 + 4 = 77), so it all moves down.
    Window4* w = windowWith(QString(72, 'a') + " 45" + c.space + "%");
    answeringModals([&] { w->PushButton1_Action(); });
    QStringList lines = run("pdftotext", {"-layout", pdfPath, "-"}).split('\n');
    lines.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });
    // Blank lines are removed first, so exactly two printed lines mean exactly one wrap.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].trimmed().startsWith(c.secondLine)) << lines[1].toStdString();
  }
}

TEST_F(OutputWindow, CancelledDialogsWriteAndPrintNothing) {
  Window4* w = windowWith("report");
  chosenPath.clear();
  printChosen = false;
  // Both actions run inside one answeringModals call, so a message from either one would set
  // seen.shown.
  const auto seen = answeringModals([&] {
    w->PushButton2_Action();
    w->PushButton1_Action();
  });
  EXPECT_FALSE(seen.shown);
  EXPECT_EQ(saveDialogs, 1);
  EXPECT_EQ(printDialogs, 1);
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
  EXPECT_EQ(w->EditField1()->toPlainText(), "report");
}

TEST_F(OutputWindow, FailedSaveShowsWhyAndLeavesFileAndTextAlone) {
  // A folder we cannot write to (only stops someone who is not root).
  const QString lockedDir = dir.filePath("locked");
  QDir().mkdir(lockedDir);
  ASSERT_TRUE(writeFile(lockedDir + "/kept.rtf", "old report"));
  // Owner write permission is removed from the folder. This stops only a user who is not root,
  // hence the geteuid() check below.
  QFile::setPermissions(lockedDir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  ASSERT_TRUE(writeFile(dir.filePath("plain-file"), "x"));

  struct Case {
    const char* name;
    QString path;
    // An empty before means no file is expected at the path, before or after the save.
    QByteArray before;  // what the target held before; empty: no file there
    QString text;
    QString reason;
    bool underSizeLimit = false;
  };
  std::vector<Case> cases = {
      {"folder is a file", dir.filePath("plain-file/report.rtf"), "", "report", systemErrorText(ENOTDIR)},
      {"folder missing", dir.filePath("missing/report.rtf"), "", "report", systemErrorText(ENOENT)},
      // The file may grow only so far: the old file must survive whole.
      {"write fails midway", dir.filePath("big.rtf"), "old report", QString(20000, 'x'),
       systemErrorText(EFBIG), true},
  };
  if (geteuid() != 0) {
    cases.push_back({"read-only folder", lockedDir + "/kept.rtf", "old report", "new", systemErrorText(EACCES)});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An old file is made only where none exists: kept.rtf was written above, before the folder
    // was locked, and big.rtf is made here.
    if (!c.before.isEmpty() && !QFileInfo::exists(c.path)) {
      ASSERT_TRUE(writeFile(c.path, c.before));
    }
    Window4* w = windowWith(c.text);
    chosenPath = c.path;

    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    if (c.underSizeLimit) {
      // With SIGXFSZ ignored, writing past the 4096-byte limit fails with EFBIG instead of ending
      // the process. 20000 "x"s is well past it.
      signal(SIGXFSZ, SIG_IGN);
      rlimit small = saved;
      small.rlim_cur = 4096;
      setrlimit(RLIMIT_FSIZE, &small);
    }
    const auto seen = answeringModals([&] { w->PushButton2_Action(); });
    // The limit is restored right after the save, so the test's own reads and writes run without
    // it.
    if (c.underSizeLimit) setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_TRUE(seen.shown);
    // The message must name the path in native separators and the system's reason for the failure.
    EXPECT_TRUE(seen.text.contains(QDir::toNativeSeparators(c.path))) << seen.text.toStdString();
    EXPECT_TRUE(seen.text.contains(c.reason)) << seen.text.toStdString();
    if (c.before.isEmpty()) {
      EXPECT_FALSE(QFileInfo::exists(c.path));
    } else {
      EXPECT_EQ(readAll(c.path), c.before);
    }
    EXPECT_EQ(w->EditField1()->toPlainText(), c.text);
    EXPECT_EQ(Window4::existing(), w);
  }
  // No temporary file is left beside the kept one.
  EXPECT_EQ(QDir(dir.path()).entryList({"big*"}, QDir::Files), QStringList{"big.rtf"});
  // Write permission is given back so the temporary folder and its contents can be removed when
  // dir goes away.
  QFile::setPermissions(lockedDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner);
}

TEST_F(OutputWindow, ShortReportPrintsOnOnePageInsideTheBlock) {
  ASSERT_FALSE(tool("pdfinfo").isEmpty()) << "poppler-utils is needed";
  // The row of underscores is the first ink, so the ink's left edge is the block's left edge.
  Window4* w = windowWith(QStringLiteral("________________\r\n\r\nTMS Orvane (ORVN)\r\nHISTORY:\r\n"));
  answeringModals([&] { w->PushButton1_Action(); });
  ASSERT_EQ(pdfPages(pdfPath), 1);
  const QRectF ink = inkBox(pdfPath, 1, dir.filePath("short"));
  // The rule starts the text at the block's left edge, 50 points in, on the
  // first line.
  EXPECT_NEAR(ink.left(), 50, 1);
  // With zero margins, page points are block points, so the first line's ink must start within 20
  // points below the block's top at 50.
  EXPECT_GE(ink.top(), 50);
  EXPECT_LT(ink.top(), 50 + 20);
  EXPECT_LE(ink.right(), 590);
  EXPECT_TRUE(run("pdftotext", {pdfPath, "-"}).contains("TMS Orvane (ORVN)"));
}

TEST_F(OutputWindow, LongReportPrintsOneBlockPerPageEachAtTheSamePlace) {
  ASSERT_FALSE(tool("pdfinfo").isEmpty()) << "poppler-utils is needed";
  const QString report = reporttest::longReport();
  Window4* w = windowWith(report);
  answeringModals([&] { QTest::mouseClick(w->PushButton1(), Qt::LeftButton); });
  EXPECT_EQ(printDialogs, 1);

  const int pages = pdfPages(pdfPath);
  ASSERT_GE(pages, 3);
  QRectF first;
  QStringList printed;
  QList<int> linesOnPage;
  for (int page = 1; page <= pages; ++page) {
    SCOPED_TRACE(page);
    const QRectF ink = inkBox(pdfPath, page, dir.filePath(QString("long%1").arg(page)));
    EXPECT_GE(ink.top(), 50);
    EXPECT_GE(ink.left(), 50);
    EXPECT_LE(ink.right(), 590);
    // Every page's ink must stay inside the block, from 50 to 590 across and from 50 to 770 down.
    EXPECT_LE(ink.bottom(), 770);
    if (page == 1) first = ink;
    // The same place on every page, to within a pixel of the rendering.
    EXPECT_NEAR(ink.left(), first.left(), 0.5);
    EXPECT_NEAR(ink.top(), first.top(), 0.5);
    const QString n = QString::number(page);
    int count = 0;
    for (const QString& line : run("pdftotext", {"-layout", "-f", n, "-l", n, pdfPath, "-"}).split('\n')) {
      if (line.trimmed().isEmpty()) continue;
      printed << line.simplified();
      ++count;
    }
    linesOnPage << count;
  }
  // Every line once, in order, none cut between two pages; full blocks, then
  // the remainder on the last page.
  QStringList lines = report.split('\r', Qt::SkipEmptyParts);
  for (QString& line : lines) line = line.simplified();
  // Page 1's count is the full block. Pages 2 to pages-1 must match it, and the last page may hold
  // fewer lines.
  for (int page = 1; page < pages - 1; ++page) EXPECT_EQ(linesOnPage[page], linesOnPage[0]);
  EXPECT_LE(linesOnPage.last(), linesOnPage[0]);
  // printed gathers the non-blank lines of every page in order. Equality with the report's lines
  // rules out a line that is lost, doubled or split across two pages.
  EXPECT_EQ(printed, lines);
}

TEST_F(OutputWindow, FullRunReportPrintsOverTwoPagesWithEveryLogLineOnce) {
  ASSERT_FALSE(tool("pdfinfo").isEmpty()) << "poppler-utils is needed";
  orvane::ReportInputs in;
  in.date = "Friday, 12 December 2025";
  in.time = "13:05:09";
  in.methodOn = {false, true, false, false};  // the longest method line wraps
  QStringList log;
  // Steps count down from 51, padded to two digits: step 7 gives "07  049.75  1.0   045.50
  // 054.25".
  for (int step = 51; step >= 1; --step) log << QString("%1  049.75  1.0   045.50  054.25").arg(step, 2, 10, QChar('0'));
  in.responseLog = log.join('\n') + '\n';
  Window4* w = windowWith(orvane::buildReport(in));
  answeringModals([&] { w->PushButton1_Action(); });

  const int pages = pdfPages(pdfPath);
  EXPECT_EQ(pages, 2);
  for (int page = 1; page <= pages; ++page) {
    SCOPED_TRACE(page);
    const QRectF ink = inkBox(pdfPath, page, dir.filePath(QString("full%1").arg(page)));
    EXPECT_NEAR(ink.left(), 50, 1);
    EXPECT_GE(ink.top(), 50);
    EXPECT_LE(ink.right(), 590);
    EXPECT_LE(ink.bottom(), 770);
  }
  const QString all = run("pdftotext", {"-layout", pdfPath, "-"});
  QStringList printed;
  for (const QString& line : all.split('\n')) printed << line.simplified();
  // Each log line must be printed exactly once over the two pages, so the page break neither drops
  // a line nor repeats one.
  for (const QString& line : log) EXPECT_EQ(printed.count(line.simplified()), 1) << line.toStdString();
  EXPECT_EQ(printed.count("TMS Orvane (ORVN)"), 1);
}
