// Pasting and dropping into the editable controls: data without text, as an
// empty clipboard or X selection has, inserts nothing and ends nothing; text
// goes in as plain text. Every text area the control table makes, and every
// text field, takes each way in: keys, the Edit menu, paste() and a drop.
// Into a text area, text goes in whole, or not at all with a message when it
// would make a line or a run without a place to wrap too long to lay out.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextLayout>
#include <functional>
#include <memory>

#include "app/menu_bar1.h"
#include "mainwindow/control_table.h"
#include "mainwindow/plain_text_area.h"
#include "mainwindow/window1.h"
#include "report/window4.h"

// The kind's name in the test's name.
static void PrintTo(ControlKind kind, std::ostream* out) {
  *out << (kind == ControlKind::TextArea ? "TextArea" : "TextField");
}

namespace {

// ---------------------------------------------------------------- contents

QMimeData* nothing() { return new QMimeData; }

// Data with only an image format and no text, which must insert nothing.
QMimeData* pictureOnly() {
  auto* data = new QMimeData;
  QImage picture(8, 8, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  data->setImageData(picture);
  return data;
}

// The leading space keeps the inserted text apart from the "report" it is appended to.
QMimeData* plainText() {
  auto* data = new QMimeData;
  data->setText(QStringLiteral(" pasted"));
  return data;
}

// The HTML carries bold, and the test checks that no bold weight reaches the area's document, so
// only the plain text is taken.
QMimeData* styledText() {
  auto* data = new QMimeData;
  data->setHtml(QStringLiteral("<b> bold</b>"));
  data->setText(QStringLiteral(" bold"));
  return data;
}

// inserted is the text expected after the field's "report"; an empty string means nothing goes in.
struct Content {
  const char* name;
  QMimeData* (*make)();
  const char* inserted;
};

const Content kContents[] = {
    {"nothing", nothing, ""},
    {"a picture only", pictureOnly, ""},
    {"plain text", plainText, " pasted"},
    {"styled text", styledText, " bold"},
};

// ---------------------------------------------------------------- ways in

QString textOf(QWidget* field) {
  // A text field is a QLineEdit, and any other field is taken to be a QPlainTextEdit.
  if (auto* line = qobject_cast<QLineEdit*>(field)) return line->text();
  return qobject_cast<QPlainTextEdit*>(field)->toPlainText();
}

void setTextOf(QWidget* field, const QString& text) {
  if (auto* line = qobject_cast<QLineEdit*>(field)) {
    line->setText(text);
    // The cursor is moved to the end without selecting anything, so inserted text is appended
    // rather than replacing the text.
    line->end(false);
  } else {
    auto* area = qobject_cast<QPlainTextEdit*>(field);
    area->setPlainText(text);
    area->moveCursor(QTextCursor::End);
  }
}

// QClipboard::setMimeData takes ownership of data, so callers hand over a fresh object each time.
void onClipboard(QMimeData* data) { QGuiApplication::clipboard()->setMimeData(data); }

// A drag from another program, moved over the field and dropped on it.
// Returns whether the field offered to take it while it was moved over.
bool drop(QWidget* field, QMimeData* data) {
  // Drag events do not take the data, so the test owns it and deletes it after the drop.
  std::unique_ptr<QMimeData> dragged(data);
  auto* area = qobject_cast<QAbstractScrollArea*>(field);
  // Scroll areas get drag events on their viewport, not on the widget itself.
  QWidget* target = area ? area->viewport() : field;
  // The point is near the bottom-right corner, so a drop lands after the existing text, as the
  // expected results assume.
  const QPoint at(target->width() - 2, target->height() - 2);
  QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &move);
  QDropEvent dropped(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &dropped);
  // The acceptance of the move event tells whether the field would take the data, which the
  // refusal test compares with whether the content has text.
  return move.isAccepted();
}

// Each take places the data where its way reads from and then starts that way; only the drop sends
// the data straight to the field.
struct Way {
  const char* name;
  std::function<void(QWidget* field, QMimeData* data)> take;
};

const Way kWays[] = {
    {"Ctrl+V", [](QWidget* f, QMimeData* d) {
       onClipboard(d);
       QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
     }},
    {"Shift+Insert", [](QWidget* f, QMimeData* d) {
       onClipboard(d);
       QTest::keyClick(f, Qt::Key_Insert, Qt::ShiftModifier);
     }},
    {"the Edit menu's Paste", [](QWidget*, QMimeData* d) {
       onClipboard(d);
       // The menu action is given no field, so it relies on the focus that make() sets.
       MenuBar1::instance()->Child("EditPaste")->trigger();
     }},
    {"paste()", [](QWidget* f, QMimeData* d) {
       onClipboard(d);
       if (auto* line = qobject_cast<QLineEdit*>(f)) line->paste();
       else qobject_cast<QPlainTextEdit*>(f)->paste();
     }},
    {"a drop", [](QWidget* f, QMimeData* d) { drop(f, d); }},
};

// ---------------------------------------------------------------- fields

// One control as the control table makes it, alone in a window that has the focus.
class Field : public ::testing::TestWithParam<ControlKind> {
 protected:
  void SetUp() override { field = make(false); }

  // Replacing window deletes the previous window and its control. The wait for activation and the
  // focus check matter because keys and the Edit menu reach only the focused widget.
  QWidget* make(bool readOnly) {
    window = std::make_unique<QWidget>();
    window->resize(400, 300);
    const ControlSpec spec{.name = "EditField1", .kind = GetParam(), .left = 0, .top = 0, .width = 400,
                           .height = 300, .font = {"Courier", 12}, .readOnly = readOnly};
    auto* made = qobject_cast<QWidget*>(createControl(window.get(), spec));
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    made->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), made);
    return made;
  }

  std::unique_ptr<QWidget> window;
  QWidget* field = nullptr;
};

// Every way is tried with every content, each time starting from "report" with the cursor at the
// end.
TEST_P(Field, TakesInOnlyTextByEveryWay) {
  for (const Way& way : kWays) {
    for (const Content& content : kContents) {
      SCOPED_TRACE(std::string(way.name) + " with " + content.name);
      setTextOf(field, QStringLiteral("report"));
      way.take(field, content.make());
      EXPECT_EQ(textOf(field), QStringLiteral("report") + QString::fromUtf8(content.inserted));
      if (auto* area = qobject_cast<QPlainTextEdit*>(field)) {
        EXPECT_FALSE(area->document()->toHtml().contains(QStringLiteral("font-weight:700")));
      }
    }
  }
}

// Starting from an empty field, the field must offer to take the drag exactly when the content has
// text.
TEST_P(Field, ADragOfDataWithoutTextIsRefused) {
  for (const Content& content : kContents) {
    SCOPED_TRACE(content.name);
    setTextOf(field, QString());
    EXPECT_EQ(drop(field, content.make()), *content.inserted != '\0');
    EXPECT_EQ(textOf(field), QString::fromUtf8(content.inserted));
  }
}

// The field is replaced by a read-only one, and plain text sent by each way must leave "report"
// unchanged.
TEST_P(Field, AReadOnlyFieldTakesNothingIn) {
  field = make(true);
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.name);
    // QLineEdit::paste() is an insertion by code that ignores read-only by
    // design; no operator's way reaches it there (the Edit menu only copies).
    if (qobject_cast<QLineEdit*>(field) && way.name == std::string("paste()")) continue;
    setTextOf(field, QStringLiteral("report"));
    way.take(field, plainText());
    EXPECT_EQ(textOf(field), QStringLiteral("report"));
  }
}

// Test names come from the PrintTo above, so they read TextArea and TextField.
INSTANTIATE_TEST_SUITE_P(TextAreaAndTextField, Field,
                         ::testing::Values(ControlKind::TextArea, ControlKind::TextField),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

// ---------------------------------------------------------------- the windows

TEST(WindowTextAreas, EachIsAPlainTextArea) {
  // Both windows' text areas must be PlainTextArea, not just any QPlainTextEdit.
  Window1* main = Window1::instance();
  EXPECT_NE(qobject_cast<PlainTextArea*>(main->EditField2()), nullptr);
  Window4* output = Window4::instance();
  EXPECT_NE(qobject_cast<PlainTextArea*>(output->EditField1()), nullptr);
  output->PushButton3_Action();
}


// ---------------------------------------------------------------- limits

using Overlong = PlainTextArea::Overlong;
using What = Overlong::What;
constexpr qsizetype kRun = PlainTextArea::kMaxRun;
constexpr qsizetype kLine = PlainTextArea::kMaxLineLength;
constexpr qsizetype kLines = PlainTextArea::kMaxLines;

// n copies of one character, with no place to wrap when the character is a letter.
QString run(qsizetype n, char16_t c = u'x') { return QString(n, QChar(c)); }

QString repeated(const QString& piece, qsizetype times) { return piece.repeated(times); }

// n characters of five-letter words, one line.
QString words(qsizetype n) {
  // Every fifth character from index 4 on is a space, so runs are four letters long and the line
  // is exactly n characters; with n of 10 the result is "xxxx xxxx ".
  QString t(n, QLatin1Char('x'));
  for (qsizetype i = 4; i < n; i += 5) t[i] = QLatin1Char(' ');
  return t;
}

// About n characters of ordinary lines of words.
QString lines(qsizetype n) {
  // Only whole lines are repeated, and the division rounds down, so the result is never longer
  // than n.
  const QString line =
      QStringLiteral("01  050.00  1.0   025.00  075.00  the operator's note on this step of the procedure\n");
  return line.repeated(n / line.size());
}

struct Shape {
  const char* name;
  QString before, text, after;  // the line's text before the cursor, what goes in, the line's rest
  What what;
  qsizetype length;
};

// Half a run and one more: two of them joined are past the limit.
constexpr qsizetype kPart = kRun / 2 + 1;

// overlong judges text as if it were inserted between before and after on the same line. It
// reports what would be too long and that run's or line's length, or Nothing with length 0. The
// lengths count characters that do not allow a wrap, so the no-break cases give 2 × kPart + 1. A
// separator U+2028 joins 60000 + 1 + 60000 = 120001 characters into one line. kLines copies of
// "x\n" make kLines + 1 lines, because the final newline opens an empty last line.
TEST(InsertionLimits, FindTheRunOrLineTheTextWouldMakeTooLong) {
  const QString nbsp(QChar(0x00A0)), narrowNbsp(QChar(0x202F)), figureSpace(QChar(0x2007));
  const QString wordJoiner(QChar(0x2060)), zeroWidthSpace(QChar(0x200B));
  const QString lineSeparator(QChar(0x2028)), paragraphSeparator(QChar(0x2029));
  const Shape shapes[] = {
      {"an unbroken run at the limit", {}, run(kRun), {}, What::Nothing, 0},
      {"an unbroken run past the limit", {}, run(kRun + 1), {}, What::Run, kRun + 1},
      {"an unbroken line of 1,000,000 characters", {}, run(1'000'000), {}, What::Line, 1'000'000},
      {"a run joined with the text before the cursor", "report " + run(kPart), run(kPart), {}, What::Run,
       2 * kPart},
      {"a run joined with the text after the cursor", {}, run(kPart), run(kPart) + " end", What::Run,
       2 * kPart},
      {"lines pasted, the first and the last joined with the text on each side", run(kPart),
       run(10) + "\nshort\n" + run(kPart), run(kPart), What::Run, 2 * kPart},
      {"a run inside the lines pasted", {}, "short\n" + run(kRun + 1) + "\nshort", {}, What::Run, kRun + 1},
      {"a space pasted ends the run before it", run(kPart), " " + run(kPart), {}, What::Nothing, 0},
      {"a long run the text does not reach", run(3 * kRun) + " ", "word", {}, What::Nothing, 0},
      {"the spaces that close a run do not count", {}, run(kRun) + QString(3 * kRun, u' ') + "end", {},
       What::Nothing, 0},
      {"nor do spaces pasted after a long run", run(3 * kRun), "  ", {}, What::Nothing, 0},
      {"a line break pasted into a long run", run(3 * kRun), "\n", run(3 * kRun), What::Nothing, 0},
      {"a no-break space does not break a run", {}, run(kPart) + nbsp + run(kPart), {}, What::Run,
       2 * kPart + 1},
      {"nor does a narrow no-break space", {}, run(kPart) + narrowNbsp + run(kPart), {}, What::Run,
       2 * kPart + 1},
      {"nor a figure space", {}, run(kPart) + figureSpace + run(kPart), {}, What::Run, 2 * kPart + 1},
      {"nor a word joiner", {}, run(kPart) + wordJoiner + run(kPart), {}, What::Run, 2 * kPart + 1},
      {"a zero-width space breaks it", {}, run(kPart) + zeroWidthSpace + run(kPart), {}, What::Nothing, 0},
      {"a tab breaks it", {}, run(kPart) + "\t" + run(kPart), {}, What::Nothing, 0},
      {"a hyphen breaks it", {}, repeated(QStringLiteral("xxxxxxxxx-"), 2000), {}, What::Nothing, 0},
      {"ideographs break between each other", {}, run(3 * kRun, u'\u6F22'), {}, What::Nothing, 0},
      {"Korean syllables without a space stay together", {}, run(kRun + 1, u'\uD55C'), {}, What::Run,
       kRun + 1},
      {"Korean words between spaces", {}, repeated(QStringLiteral("\uD55C\uAD6D\uC5B4 "), 5000), {},
       What::Nothing, 0},
      {"a line of words at the limit", {}, words(kLine), {}, What::Nothing, 0},
      {"a line of words past the limit", {}, words(kLine + 1), {}, What::Line, kLine + 1},
      {"a line of words joined with the line's text", words(60000), words(50000), {}, What::Line, 110000},
      {"a line separator keeps one line", {}, words(60000) + lineSeparator + words(60000), {}, What::Line,
       120001},
      {"CR LF, CR and a paragraph separator each end a line", {},
       words(60000) + "\r\n" + words(60000) + "\r" + words(60000) + paragraphSeparator + words(60000), {},
       What::Nothing, 0},
      {"20 MB of lines at both limits", {},
       repeated(repeated(run(kRun - 1) + " ", kLine / kRun) + "\n", 20'000'000 / (kLine + 1)), {},
       What::Nothing, 0},
      {"20 MB of ordinary lines", {}, lines(20'000'000), {}, What::Nothing, 0},
      {"lines at the limit of lines", {}, repeated("x\n", kLines - 1) + "x", {}, What::Nothing, 0},
      {"one line more", {}, repeated("x\n", kLines), {}, What::Lines, kLines + 1},
      {"CR LF ends one line", {}, repeated("x\r\n", kLines - 1) + "x", {}, What::Nothing, 0},
      {"20 MB of empty lines", {}, run(20'000'000, u'\n'), {}, What::Lines, 20'000'001},
  };
  // Every shape is checked for both the kind of overlong result and its length.
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    const Overlong found = PlainTextArea::overlong(shape.before, shape.text, shape.after);
    EXPECT_EQ(found.what, shape.what);
    EXPECT_EQ(found.length, shape.length);
  }
}

// What the limits count as a place to wrap is where Qt's own layout wraps:
// two long runs joined by each character, or one long run of a script, laid
// out word by word, wrap where the runs are counted apart, and only there.
TEST(InsertionLimits, ThePlacesToWrapCountedAreTheLayoutsOwn) {
  // One character between two halves that are each within the run limit but past it once joined,
  // so the joining character decides the outcome.
  const auto joined = [](char16_t c) { return run(kPart) + QChar(c) + run(kPart); };
  const struct {
    const char* name;
    QString text;
  } samples[] = {
      {"a space", joined(u' ')},
      {"a tab", joined(u'\t')},
      {"an ideographic space", joined(u'\u3000')},
      {"an en space", joined(u'\u2002')},
      {"a zero-width space", joined(u'\u200B')},
      {"a hyphen", joined(u'-')},
      {"a no-break space", joined(u'\u00A0')},
      {"a narrow no-break space", joined(u'\u202F')},
      {"a figure space", joined(u'\u2007')},
      {"a word joiner", joined(u'\u2060')},
      {"a zero-width no-break space", joined(u'\uFEFF')},
      {"ideographs", run(kRun + 1, u'\u6F22')},
      {"Korean syllables", run(kRun + 1, u'\uD55C')},
      {"Korean compatibility jamo", run(kRun + 1, u'\u3131')},
  };
  // Each sample is laid out with word wrap at 550 pixels wide. Whether the layout wraps must match
  // whether overlong finds nothing.
  QFont font(QStringLiteral("Courier"));
  font.setPixelSize(12);
  for (const auto& sample : samples) {
    SCOPED_TRACE(sample.name);
    QTextLayout layout(sample.text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    // New lines are created until the layout runs out of text, each given the same width.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(550);
    }
    layout.endLayout();
    const bool wraps = layout.lineCount() > 1;
    EXPECT_EQ(!PlainTextArea::overlong({}, sample.text, {}), wraps) << layout.lineCount() << " lines";
  }
}

// The output window's report, with the text as Print/Save leaves it.
class IntoTheReport : public ::testing::Test {
 protected:
  // The output window is shared, so every test resets its text to kReport with the cursor at the
  // end and gives the area focus.
  void SetUp() override {
    window = Window4::instance();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    area = qobject_cast<PlainTextArea*>(window->EditField1());
    ASSERT_NE(area, nullptr);
    area->setPlainText(kReport);
    area->moveCursor(QTextCursor::End);
    area->setFocus();
  }
  // Any message left open is closed first. The QPointer is null if the window has been deleted,
  // which the check guards against.
  void TearDown() override {
    closeMessage();
    if (window) window->PushButton3_Action();
  }

  // The message a refusal shows, once the event loop has run; closed.
  QString message() {
    // A refusal's message appears only after the event loop runs, so this waits up to five seconds
    // for a modal widget. It returns "title: text" and closes the box.
    QString text;
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000));
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    EXPECT_NE(box, nullptr);
    if (box) text = box->windowTitle() + ": " + box->text();
    closeMessage();
    return text;
  }
  void closeMessage() {
    // The loop keeps rejecting boxes until no modal message box is left, processing events after
    // each one so it really closes.
    while (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      box->reject();
      QApplication::processEvents();
    }
  }

  // The report ends with a newline, so pasted text starts a line of its own.
  static inline const QString kReport = QStringLiteral("REPORT\n\nHISTORY:\n\n01  050.00  1.0\n");
  QPointer<Window4> window;
  PlainTextArea* area = nullptr;
};

QMimeData* textData(const QString& text) {
  auto* data = new QMimeData;
  data->setText(text);
  return data;
}

// Each case is both pasted and dropped. Text either goes in whole, or leaves the report unchanged
// and raises a message naming the way, what the text would make and the limit.
TEST_F(IntoTheReport, TextGoesInWholeOrNotAtAllWithAMessageThatSaysWhy) {
  const QLocale locale;
  // What the message says the text would make, and the limit it names.
  const auto makes = [&locale](const char* what, qsizetype length) {
    return QStringLiteral("make a %1 of %2 characters").arg(QString::fromUtf8(what), locale.toString(length));
  };
  const auto most = [&locale](qsizetype limit, const char* unit) {
    return QStringLiteral("at most %1 %2").arg(locale.toString(limit), QString::fromUtf8(unit));
  };
  struct Case {
    const char* name;
    QString text;
    QString says, limit;  // empty: it goes in
  };
  const Case cases[] = {
      {"an unbroken run at the limit", run(kRun), {}, {}},
      {"an unbroken run past the limit", run(kRun + 1), makes("run", kRun + 1), most(kRun, "characters")},
      {"an unbroken line of 1,000,000 characters", run(1'000'000), makes("line", 1'000'000),
       most(kLine, "characters")},
      {"20 MB without a break", run(20'000'000), makes("line", 20'000'000), most(kLine, "characters")},
      {"20 MB of words in one line", words(20'000'000), makes("line", 20'000'000), most(kLine, "characters")},
      {"a line of words at the limit", words(kLine), {}, {}},
      {"5 MB of ordinary lines", lines(5'000'000), {}, {}},
      {"a million short lines", repeated("x\n", 1'000'000) + "x",
       QStringLiteral("has %1 lines").arg(locale.toString(1'000'001)), most(kLines, "lines")},
  };
  for (const char* way : {"pasted", "dropped"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(way) + ": " + c.name);
      area->setPlainText(kReport);
      area->moveCursor(QTextCursor::End);
      if (way == std::string("pasted")) {
        onClipboard(textData(c.text));
        QTest::keyClick(area, Qt::Key_V, Qt::ControlModifier);
      } else {
        drop(area, textData(c.text));
      }
      // Nothing waits for the operator inside the paste's or the drop's handler.
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
      if (c.says.isEmpty()) {
        EXPECT_TRUE(area->toPlainText() == kReport + c.text);
        // Once events have run, accepted text must still have raised no message.
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        continue;
      }
      EXPECT_EQ(area->toPlainText(), kReport);
      const QString said = message();
      EXPECT_TRUE(said.startsWith(way == std::string("pasted") ? "Paste: " : "Drop: ")) << said.toStdString();
      EXPECT_TRUE(said.contains(QStringLiteral("not %1").arg(QString::fromUtf8(way)))) << said.toStdString();
      EXPECT_TRUE(said.contains(c.says)) << said.toStdString();
      EXPECT_TRUE(said.contains(c.limit)) << said.toStdString();
    }
  }
}

// A piece fits once, but pasted again at the start of its own line it would join with itself and
// make a run or line past the limit, so it must be refused. Pasting it over a selection of that
// whole line replaces the line instead, so it goes in.
TEST_F(IntoTheReport, RepeatedPastesBuildNoOverlongRunOrLine) {
  const struct {
    const char* name;
    QString piece;
  } pieces[] = {{"a run", run(kPart)}, {"words", words(kLine / 2 + 1)}};
  for (const auto& p : pieces) {
    SCOPED_TRACE(p.name);
    area->setPlainText(kReport);
    area->moveCursor(QTextCursor::End);
    onClipboard(textData(p.piece));
    area->paste();
    EXPECT_EQ(area->toPlainText(), kReport + p.piece);
    // Pasted again at the start of the first: the two would join.
    area->moveCursor(QTextCursor::StartOfBlock);
    area->paste();
    EXPECT_EQ(area->toPlainText(), kReport + p.piece);
    // message() waits for the refusal and closes it, so the selection paste that follows starts
    // with no box open.
    EXPECT_FALSE(message().isEmpty());
    // In place of a selection, the selection's length no longer counts.
    area->moveCursor(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    area->paste();
    EXPECT_EQ(area->toPlainText(), kReport + p.piece);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

}  // namespace
