// Pasting and dropping into the editable controls: data without text, as an
// empty clipboard or X selection has, inserts nothing and ends nothing; text
// goes in as plain text. Every text area the control table makes, and every
// text field, takes each way in: keys, the Edit menu, paste() and a drop.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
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

QMimeData* pictureOnly() {
  auto* data = new QMimeData;
  QImage picture(8, 8, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  data->setImageData(picture);
  return data;
}

QMimeData* plainText() {
  auto* data = new QMimeData;
  data->setText(QStringLiteral(" pasted"));
  return data;
}

QMimeData* styledText() {
  auto* data = new QMimeData;
  data->setHtml(QStringLiteral("<b> bold</b>"));
  data->setText(QStringLiteral(" bold"));
  return data;
}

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
  if (auto* line = qobject_cast<QLineEdit*>(field)) return line->text();
  return qobject_cast<QPlainTextEdit*>(field)->toPlainText();
}

void setTextOf(QWidget* field, const QString& text) {
  if (auto* line = qobject_cast<QLineEdit*>(field)) {
    line->setText(text);
    line->end(false);
  } else {
    auto* area = qobject_cast<QPlainTextEdit*>(field);
    area->setPlainText(text);
    area->moveCursor(QTextCursor::End);
  }
}

void onClipboard(QMimeData* data) { QGuiApplication::clipboard()->setMimeData(data); }

// A drag from another program, moved over the field and dropped on it.
// Returns whether the field offered to take it while it was moved over.
bool drop(QWidget* field, QMimeData* data) {
  std::unique_ptr<QMimeData> dragged(data);
  auto* area = qobject_cast<QAbstractScrollArea*>(field);
  QWidget* target = area ? area->viewport() : field;
  const QPoint at(target->width() - 2, target->height() - 2);
  QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &move);
  QDropEvent dropped(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &dropped);
  return move.isAccepted();
}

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

TEST_P(Field, ADragOfDataWithoutTextIsRefused) {
  for (const Content& content : kContents) {
    SCOPED_TRACE(content.name);
    setTextOf(field, QString());
    EXPECT_EQ(drop(field, content.make()), *content.inserted != '\0');
    EXPECT_EQ(textOf(field), QString::fromUtf8(content.inserted));
  }
}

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

INSTANTIATE_TEST_SUITE_P(TextAreaAndTextField, Field,
                         ::testing::Values(ControlKind::TextArea, ControlKind::TextField),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

// ---------------------------------------------------------------- the windows

TEST(WindowTextAreas, EachIsAPlainTextArea) {
  Window1* main = Window1::instance();
  EXPECT_NE(qobject_cast<PlainTextArea*>(main->EditField2()), nullptr);
  Window4* output = Window4::instance();
  EXPECT_NE(qobject_cast<PlainTextArea*>(output->EditField1()), nullptr);
  output->PushButton3_Action();
}

}  // namespace
