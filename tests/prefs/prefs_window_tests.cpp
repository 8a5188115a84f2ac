/*
 * Drives the preferences window (Window2), its key capture window (Window3) and the main window's
 * (Window1) use of them. Window2::instance() builds one window and fills it from PREFS under
 * XDG_CONFIG_HOME, writing the default file when none is there. OK saves the file and copies the
 * keys into Window1; the key buttons open Window3 modally, and it stores the pressed key in
 * Window2::selectedkey. Each test gets its own configuration folder, and the fixture closes every
 * window and delivers deferred deletes so that the next instance() call builds a new window.
 * Stored-state tests construct the windows directly and compare them with a control table.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <string>

#include "mainwindow/window1.h"
#include "prefs/window2.h"
#include "prefs/window3.h"
#include "tests/mainwindow/design_checks.h"
#include "tests/mainwindow/window_system.h"
#include "tests/report/report_test_support.h"
#include "tests/system_error.h"

using errortest::systemErrorText;

namespace {

const QByteArray kDefaultFile = "PESTPREFS\t0\t100\t100\t121\t110\t0\t0\t0\t1\t0\t0\tENDOFFILE";
// The label colour of a key whose all-other-keys box is checked; black otherwise.
const QColor kGrey(200, 200, 200);
const QColor kBlack(0, 0, 0);

// Runs `answer` on the modal window that opens next, once the caller's modal
// loop has started.
void onNextModal(std::function<void(QWidget*)> answer) {
  // A zero-delay timer fires only once an event loop runs, here the modal loop the caller opens
  // next, so this must be called before that call. A failing ASSERT inside only leaves the lambda.
  QTimer::singleShot(0, qApp, [answer] {
    QWidget* w = QApplication::activeModalWidget();
    ASSERT_NE(w, nullptr);
    answer(w);
  });
}

void pressKey(QWidget* w, int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  // Delivered straight to the widget with no window system; empty text stands for a key that types
  // nothing.
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(w, &press);
}

QColor textColor(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

class PrefsWindow : public ::testing::Test {
 protected:
  // Each test's PREFS goes into its own temporary folder; the folder itself is not made here.
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath("config")));
  }

  void TearDown() override {
    // Closed windows go away only once deferred deletes are delivered; doing it here keeps one
    // test's windows out of the next.
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  static QByteArray readPrefsFile() {
    QFile f(Window2::prefsPath());
    // "<missing>" keeps an absent file apart from an empty one in failure output.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }

  static void writePrefsFile(const QByteArray& text) {
    const QString path = Window2::prefsPath();
    // The folder is made here because tests write PREFS before any window has opened it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // QFile closes and flushes when f goes out of scope, before any window reads the file.
    f.write(text);
  }

  // method lists the expected checks of RadioButton1 to RadioButton4 in order.
  static void expectShown(Window2* w, int speech, int signal, int click, const char* success,
                          const char* failure, std::array<bool, 4> method, bool successAll = false,
                          bool failAll = false) {
    EXPECT_EQ(w->Slider1()->value(), speech);
    EXPECT_EQ(w->Slider2()->value(), signal);
    EXPECT_EQ(w->Slider3()->value(), click);
    EXPECT_EQ(w->StaticText5()->text(), QString::fromUtf8(success));
    EXPECT_EQ(w->StaticText6()->text(), QString::fromUtf8(failure));
    EXPECT_EQ(w->CheckBox1()->isChecked(), successAll);
    EXPECT_EQ(w->CheckBox2()->isChecked(), failAll);
    EXPECT_EQ(w->RadioButton1()->isChecked(), method[0]);
    EXPECT_EQ(w->RadioButton2()->isChecked(), method[1]);
    EXPECT_EQ(w->RadioButton3()->isChecked(), method[2]);
    EXPECT_EQ(w->RadioButton4()->isChecked(), method[3]);
  }

  QTemporaryDir home_;
};

TEST_F(PrefsWindow, OpeningWithNoFileWritesTheDefaultFileAndShowsIt) {
  ASSERT_FALSE(QFile::exists(Window2::prefsPath()));
  Window2* w = Window2::instance();
  EXPECT_EQ(readPrefsFile(), kDefaultFile);
  // Open writes the success label with five blanks, one fewer than the constructed label in
  // kPrefsRows.
  expectShown(w, 0, 100, 100, "KEY =     y", "KEY =     n", {false, true, false, false});
  EXPECT_EQ(textColor(w->StaticText5()), kBlack);
  EXPECT_EQ(textColor(w->StaticText6()), kBlack);
  EXPECT_EQ(w->tempsuccesskey, 121);
  EXPECT_EQ(w->tempfailkey, 110);
  // No key has been captured yet.
  EXPECT_EQ(w->selectedkey, 0);
  // A second call returns the window already open.
  EXPECT_EQ(Window2::instance(), w);
}

TEST_F(PrefsWindow, StoredWindowAndControls) {
  Window2* w = Window2::instance();
  EXPECT_EQ(w->windowTitle(), "Preferences");
  EXPECT_EQ(w->size(), QSize(550, 343));
  EXPECT_EQ(w->minimumSize(), w->maximumSize());
  // Neither a close button nor minimise or maximise buttons are asked for.
  EXPECT_FALSE(w->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint));
  // Only "Cancel" responds to the mouse as stored.
  for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
    EXPECT_EQ(b->isEnabled(), b == w->PushButton5()) << b->objectName().toStdString();
  for (QSlider* s : {w->Slider1(), w->Slider2(), w->Slider3()}) EXPECT_FALSE(s->isEnabled());
  // Controls in a group box keep their window coordinates.
  EXPECT_EQ(w->PushButton2()->parentWidget(), w->GroupBox3());
  EXPECT_EQ(QRect(w->PushButton2()->mapTo(w, QPoint()), w->PushButton2()->size()), QRect(289, 43, 228, 22));
  EXPECT_EQ(w->StaticText6()->parentWidget(), w->GroupBox4());
  EXPECT_EQ(QRect(w->StaticText6()->mapTo(w, QPoint()), w->StaticText6()->size()), QRect(294, 260, 212, 20));
  EXPECT_EQ(w->RadioButton4()->parentWidget(), w->GroupBox2());
  // 22 is the number of rows in kPrefsRows.
  EXPECT_EQ(w->findChildren<QWidget*>().size(), 22);

  // Only when ORVANE_GRAB_DIR is set are both windows shown and saved there as pictures.
  if (qEnvironmentVariableIsSet("ORVANE_GRAB_DIR")) {
    w->show();
    w->grab().save(QDir(qEnvironmentVariable("ORVANE_GRAB_DIR")).filePath("window2.png"));
    Window3* k = Window3::instance();
    k->show();
    k->grab().save(QDir(qEnvironmentVariable("ORVANE_GRAB_DIR")).filePath("window3.png"));
  }
}

// ---------------------------------------------------------------- stored controls

// The windows as their construction leaves them, before an Open event or a
// key has changed anything.
class StoredWindow2 : public Window2 {
 public:
  StoredWindow2() : Window2(nullptr) {}
};
class StoredWindow3 : public Window3 {
 public:
  StoredWindow3() : Window3(nullptr) {}
};

// One row per control, read by the two tests below.
struct ControlRow {
  const char* name;
  const char* kind;  // Qt class
  int left, top, width, height;  // window coordinates, also inside a group box
  const char* caption;           // text, or the value of a slider, radio button or check box
  const char* family;            // nullptr: the interface font
  int size;                      // pixels; 0: the interface font's size
  bool bold;
  bool enabled;
  const char* parent;  // group box, or nullptr: the window
  int tabIndex;        // within the parent
};

// The preferences window's control table, in creation order.
const ControlRow kPrefsRows[] = {
    {"PushButton1", "QPushButton", 246, 304, 125, 20, "Reset Defaults", "Times", 12, false, false, nullptr, 0},
    {"Slider1", "QSlider", 29, 198, 189, 16, "0", nullptr, 0, false, false, nullptr, 1},
    {"StaticText4", "QLabel", 29, 180, 100, 20, "Speech Volume:", "Times", 12, false, true, nullptr, 2},
    {"GroupBox3", "QGroupBox", 278, 13, 255, 131, "SUCCESS KEY", "Times", 12, true, true, nullptr, 3},
    {"PushButton2", "QPushButton", 289, 43, 228, 22, "Click here to select a key", "Times", 12, false, false,
     "GroupBox3", 0},
    {"CheckBox1", "QCheckBox", 289, 74, 228, 19, "OR use all other keys: off", "Times", 12, false, false,
     "GroupBox3", 1},
    {"StaticText5", "QLabel", 294, 110, 212, 20, "KEY =      y", "Times", 16, true, true, "GroupBox3", 2},
    {"GroupBox4", "QGroupBox", 278, 161, 255, 131, "FAILURE KEY", "Times", 12, true, true, nullptr, 4},
    {"PushButton3", "QPushButton", 289, 191, 228, 22, "Click here to select a key", "Times", 12, false, false,
     "GroupBox4", 0},
    {"CheckBox2", "QCheckBox", 289, 222, 228, 19, "OR use all other keys: off", "Times", 12, false, false,
     "GroupBox4", 1},
    {"StaticText6", "QLabel", 294, 260, 212, 20, "KEY =     n", "Times", 16, true, true, "GroupBox4", 2},
    {"PushButton4", "QPushButton", 464, 304, 69, 20, "OK", "Times", 12, false, false, nullptr, 5},
    {"PushButton5", "QPushButton", 383, 304, 69, 20, "Cancel", "Times", 12, false, true, nullptr, 6},
    {"Slider2", "QSlider", 29, 238, 189, 16, "100", nullptr, 0, false, false, nullptr, 7},
    {"StaticText7", "QLabel", 29, 220, 100, 20, "Signal Volume:", "Times", 12, false, true, nullptr, 8},
    {"Slider3", "QSlider", 29, 276, 189, 16, "100", nullptr, 0, false, false, nullptr, 9},
    {"StaticText8", "QLabel", 29, 258, 100, 20, "Click Volume:", "Times", 12, false, true, nullptr, 10},
    {"GroupBox2", "QGroupBox", 20, 12, 240, 164, "Default PEST Procedure", "Times", 12, true, true, nullptr, 11},
    {"RadioButton1", "QRadioButton", 29, 29, 226, 34, "Threshold estimation without a priori information: off",
     "Arial", 10, true, false, "GroupBox2", 0},
    {"RadioButton2", "QRadioButton", 29, 64, 226, 34,
     "Threshold estimation in the range from 20% to 80% stimulator output: on", "Arial", 10, true, false,
     "GroupBox2", 1},
    {"RadioButton3", "QRadioButton", 29, 98, 226, 32, "Refinement of a raw threshold estimate: off", "Arial", 10,
     true, false, "GroupBox2", 2},
    {"RadioButton4", "QRadioButton", 29, 130, 226, 30, "Confirmation of a good threshold estimate: off", "Arial",
     10, true, false, "GroupBox2", 3},
};

// What a row's caption column says about a control.
QString captionOf(const QWidget* w) {
  // QGroupBox and QLabel are tried before the button cast. Checkable buttons append their state,
  // so one string covers both text and check for check boxes and radio buttons.
  if (auto* slider = qobject_cast<const QSlider*>(w)) return QString::number(slider->value());
  if (auto* box = qobject_cast<const QGroupBox*>(w)) return box->title();
  if (auto* label = qobject_cast<const QLabel*>(w)) return label->text();
  auto* button = qobject_cast<const QAbstractButton*>(w);
  if (!button) return QStringLiteral("<no caption>");
  if (!button->isCheckable()) return button->text();
  return button->text() + (button->isChecked() ? ": on" : ": off");
}

TEST(PreferencesControls, EachControlAsTheDesignGivesIt) {
  StoredWindow2 w;
  QStringList made;
  for (QWidget* c : w.findChildren<QWidget*>()) made << c->objectName();
  // findChildren is recursive, so controls inside group boxes count too, and no other widget may
  // exist.
  EXPECT_EQ(made.size(), int(std::size(kPrefsRows)));
  for (const ControlRow& r : kPrefsRows) {
    SCOPED_TRACE(r.name);
    auto* c = w.findChild<QWidget*>(r.name);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->metaObject()->className(), r.kind);
    QWidget* parent = r.parent ? w.findChild<QWidget*>(r.parent) : &w;
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(c->parentWidget(), parent);
    // mapTo gives window coordinates even for a control inside a group box, matching the table's
    // columns.
    EXPECT_EQ(QRect(c->mapTo(&w, QPoint(0, 0)), c->size()), QRect(r.left, r.top, r.width, r.height));
    EXPECT_EQ(captionOf(c), QString::fromUtf8(r.caption));
    designcheck::expectFont(c->font(), r.family, r.size, r.bold, false, false);
    EXPECT_EQ(c->isEnabled(), r.enabled);
    EXPECT_FALSE(c->isHidden());
  }
}

TEST(PreferencesControls, TabOrderWithinEachParentIsTheDesignsTabIndex) {
  StoredWindow2 w;
  // nullptr selects the controls placed directly on the window; qstrcmp treats two null pointers
  // as equal.
  for (const char* parent : {static_cast<const char*>(nullptr), "GroupBox3", "GroupBox4", "GroupBox2"}) {
    SCOPED_TRACE(parent ? parent : "the window");
    QStringList expected;
    // Gathers names in tabIndex order; indexes below the row count cover every parent.
    for (int index = 0; index < int(std::size(kPrefsRows)); ++index) {
      for (const ControlRow& r : kPrefsRows)
        if (qstrcmp(r.parent, parent) == 0 && r.tabIndex == index) expected << r.name;
    }
    ASSERT_FALSE(expected.isEmpty());
    // The chain from the first control of each parent must visit exactly these names in order.
    EXPECT_EQ(designcheck::tabOrderFrom(w.findChild<QWidget*>(expected.first())), expected);
  }
}

TEST(PreferencesControls, RadioButtonsFormOneGroupInTheirBox) {
  StoredWindow2 w;
  QRadioButton* buttons[] = {w.RadioButton1(), w.RadioButton2(), w.RadioButton3(), w.RadioButton4()};
  for (QRadioButton* on : buttons) {
    // Checking any button unchecks the other three, so the four share one exclusive group.
    on->setChecked(true);
    for (QRadioButton* b : buttons) EXPECT_EQ(b->isChecked(), b == on) << b->objectName().toStdString();
  }
  for (QSlider* s : {w.Slider1(), w.Slider2(), w.Slider3()}) {
    EXPECT_EQ(s->orientation(), Qt::Horizontal);
    EXPECT_EQ(s->minimum(), 0);
    EXPECT_EQ(s->maximum(), 100);
    EXPECT_EQ(s->singleStep(), 1);
    EXPECT_EQ(s->pageStep(), 20);
    EXPECT_EQ(s->tickPosition(), QSlider::NoTicks);
    EXPECT_FALSE(s->hasTracking());
  }
  // No push button is default or auto-default, so Enter in the window presses none of them.
  for (QPushButton* b : w.findChildren<QPushButton*>()) {
    EXPECT_FALSE(b->isDefault()) << b->objectName().toStdString();
    EXPECT_FALSE(b->autoDefault()) << b->objectName().toStdString();
  }
}

TEST(KeyCaptureWindow, LabelAndWindowAsTheDesignGivesThem) {
  StoredWindow3 w;
  EXPECT_EQ(w.windowTitle(), "Select a key");
  EXPECT_EQ(w.size(), QSize(348, 81));
  EXPECT_EQ(w.minimumSize(), w.maximumSize());
  EXPECT_TRUE(w.isModal());
  EXPECT_FALSE(w.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint));
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // The frame is centred on the available screen, horizontally within 2 pixels; vertically a title
  // bar may shift it.
  EXPECT_LE(std::abs(w.frameGeometry().center().x() - screen.center().x()), 2);
  EXPECT_LE(std::abs(w.frameGeometry().center().y() - screen.center().y()), 40);  // within a title bar

  ASSERT_EQ(w.findChildren<QWidget*>().size(), 1);
  QLabel* label = w.StaticText1();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->parentWidget(), &w);
  EXPECT_EQ(label->geometry(), QRect(20, 14, 308, 61));
  EXPECT_EQ(label->text(), "PRESS ANY KEY TO SELECT IT");
  designcheck::expectFont(label->font(), "Times", 24, false, false, false);
  EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
  EXPECT_TRUE(label->wordWrap());
  EXPECT_EQ(label->textInteractionFlags() & Qt::TextSelectableByMouse, 0);
  EXPECT_EQ(textColor(label), kBlack);
  EXPECT_TRUE(label->isEnabled());
  EXPECT_FALSE(label->isHidden());
}

TEST_F(PrefsWindow, KeyCaptureRefusesTheWindowSystemsCloseAndClosesOnAKey) {
  Window2* prefs = Window2::instance();
  // -5 marks no key stored yet, so any write by the capture window shows.
  prefs->selectedkey = -5;
  QPointer<Window3> k = Window3::instance();
  k->show();
  ASSERT_NE(k->windowHandle(), nullptr);
  // Both close requests are refused, not only the first.
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(windowsystem::requestClose(k));
  // Had the window been deleted on close, this delivery would null k.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(k);
  EXPECT_TRUE(k->isVisible());
  EXPECT_EQ(Window3::instance(), k.data());
  EXPECT_EQ(prefs->selectedkey, -5);
  // The capture window changes only selectedkey; the label keeps what Open wrote.
  EXPECT_EQ(prefs->StaticText5()->text(), "KEY =     y");

  pressKey(k, Qt::Key_Y, "y");
  EXPECT_TRUE(!k || !k->isVisible());
  EXPECT_EQ(prefs->selectedkey, 121);
  // Once a key is taken, the window is closed and then deleted when deferred deletes are
  // delivered.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(k.isNull());
}

TEST_F(PrefsWindow, FileReadsIntoTheControlsAndWritesBackUnchanged) {
  const QByteArray files[] = {
      "PESTPREFS\t37\t0\t5\t13\t127\t1\t0\t1\t0\t0\t0\tENDOFFILE",
      "PESTPREFS\t100\t55\t1\t32\t9\t0\t1\t0\t0\t0\t1\tENDOFFILE",
      "PESTPREFS\t0\t100\t100\t121\t110\t0\t0\t0\t0\t0\t0\tENDOFFILE",
  };
  for (const QByteArray& text : files) {
    writePrefsFile(text);
    Window2* w = Window2::instance();
    // saveprefs must reproduce each file byte for byte, including the case with all four methods
    // off.
    w->saveprefs();
    EXPECT_EQ(readPrefsFile(), text);
    w->close();
    // Closing and deleting the window makes the next instance() read the next file.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  writePrefsFile(files[0]);
  Window2* w = Window2::instance();
  expectShown(w, 37, 0, 5, "KEY =     ENTER", "KEY =     DELETE", {true, false, false, false}, true);
  EXPECT_EQ(w->tempsuccesskey, 13);
  EXPECT_EQ(w->tempfailkey, 127);
  // The reader sets the boxes but no label colour.
  EXPECT_EQ(textColor(w->StaticText5()), kBlack);
}

TEST_F(PrefsWindow, ReaderEdgeCases) {
  struct Case {
    const char* what;
    QByteArray file;
    std::array<bool, 4> method;
  };
  const Case cases[] = {
      {"all four methods off", "PESTPREFS\t0\t100\t100\t121\t110\t0\t0\t0\t0\t0\t0\tENDOFFILE", {}},
      {"one group: the last one on wins", "PESTPREFS\t0\t100\t100\t121\t110\t0\t0\t1\t0\t1\t0\tENDOFFILE",
       {false, false, true, false}},
      {"only the magic", "PESTPREFS", {}},
  };
  for (const Case& c : cases) {
    writePrefsFile(c.file);
    Window2* w = Window2::instance();
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(w->GroupBox2()->findChildren<QRadioButton*>()[i]->isChecked(), c.method[i]) << c.what;
    // Each file is read, never rewritten.
    EXPECT_EQ(readPrefsFile(), c.file) << c.what;
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The last case's magic-only file is still there, so this window shows zeros and empty key
  // names.
  Window2* w = Window2::instance();
  expectShown(w, 0, 0, 0, "KEY =     ", "KEY =     ", {});
  EXPECT_EQ(w->tempsuccesskey, 0);
  // The group still behaves as one once a method is chosen again.
  w->RadioButton4()->setChecked(true);
  w->RadioButton1()->setChecked(true);
  EXPECT_FALSE(w->RadioButton4()->isChecked());
}

TEST_F(PrefsWindow, WrongMagicLoadsNothing) {
  const QByteArray text = "PESTPREFX\t57\t1\t2\t65\t66\t1\t1\t1\t0\t0\t0\tENDOFFILE";
  writePrefsFile(text);
  Window2* w = Window2::instance();
  // Nothing is read, so the success label keeps its constructed six blanks while the failure label
  // shows Open's five.
  expectShown(w, 0, 100, 100, "KEY =      y", "KEY =     n", {false, true, false, false});
  EXPECT_EQ(w->tempsuccesskey, 121);
  EXPECT_EQ(w->tempfailkey, 110);
  // The file that could not be read is kept as it was, not replaced.
  EXPECT_EQ(readPrefsFile(), text);
}

TEST_F(PrefsWindow, ResetDefaultsThenOkSavesTheDefaultFile) {
  writePrefsFile("PESTPREFS\t37\t0\t5\t13\t127\t1\t0\t1\t0\t0\t0\tENDOFFILE");
  Window2* w = Window2::instance();
  // Reset Defaults gives both labels six blanks.
  w->PushButton1_Action();
  expectShown(w, 0, 100, 100, "KEY =      y", "KEY =      n", {false, true, false, false});
  EXPECT_EQ(w->tempsuccesskey, 121);
  EXPECT_EQ(w->tempfailkey, 110);
  w->PushButton4_Action();
  EXPECT_EQ(readPrefsFile(), kDefaultFile);
}

TEST_F(PrefsWindow, BothAllKeysBoxesConflict) {
  struct Case {
    // Pointers to members let one body run with the boxes in both orders.
    QCheckBox* (Window2::*first)() const;
    QCheckBox* (Window2::*second)() const;
    QLabel* (Window2::*firstLabel)() const;
    QLabel* (Window2::*secondLabel)() const;
  };
  const Case cases[] = {
      {&Window2::CheckBox1, &Window2::CheckBox2, &Window2::StaticText5, &Window2::StaticText6},
      {&Window2::CheckBox2, &Window2::CheckBox1, &Window2::StaticText6, &Window2::StaticText5},
  };
  for (const Case& c : cases) {
    Window2* w = Window2::instance();
    QCheckBox* first = (w->*c.first)();
    QCheckBox* second = (w->*c.second)();
    // Both boxes are stored disabled, so they are enabled before click().
    first->setEnabled(true);
    second->setEnabled(true);

    first->click();
    EXPECT_TRUE(first->isChecked());
    EXPECT_EQ(textColor((w->*c.firstLabel)()), kGrey);

    QString message;
    // The message box opens during the next click; this answer reads its text and closes it.
    onNextModal([&message](QWidget* box) {
      message = qobject_cast<QMessageBox*>(box)->text();
      box->close();
    });
    second->click();
    EXPECT_EQ(message, "You cannot have both successes AND failures represented by all keys.");
    // The second box is unchecked again and its label stays black, while the first keeps its check
    // and its grey label.
    EXPECT_FALSE(second->isChecked());
    EXPECT_EQ(textColor((w->*c.secondLabel)()), kBlack);
    EXPECT_TRUE(first->isChecked());
    EXPECT_EQ(textColor((w->*c.firstLabel)()), kGrey);

    // Unchecking the first box restores its black label.
    first->click();
    EXPECT_EQ(textColor((w->*c.firstLabel)()), kBlack);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(PrefsWindow, OkWritesTheKeysIntoTheMainWindowAndTheFile) {
  Window1* main = Window1::instance();
  // Cleared first, so successall turning true can only come from OK.
  main->successall = false;
  main->failall = false;
  Window2* w = Window2::instance();
  w->tempsuccesskey = 65;
  w->tempfailkey = 66;
  w->CheckBox1()->setChecked(true);
  w->PushButton4_Action();
  EXPECT_EQ(main->successkey, 65);
  EXPECT_EQ(main->failkey, 66);
  EXPECT_TRUE(main->successall);
  EXPECT_FALSE(main->failall);
  // Field 6 reads 1 because CheckBox1 was checked; the method fields keep the default.
  EXPECT_EQ(readPrefsFile(), "PESTPREFS\t0\t100\t100\t65\t66\t1\t0\t0\t1\t0\t0\tENDOFFILE");
  EXPECT_NE(Window2::instance(), w);  // closed: the next access builds a new window

  // loadprefs gives 121, 110 and both flags off, even though the file just saved holds 65, 66 and
  // success-all on.
  main->loadprefs();
  EXPECT_EQ(main->successkey, 121);
  EXPECT_EQ(main->failkey, 110);
  EXPECT_FALSE(main->successall);
  EXPECT_FALSE(main->failall);
}

// The hidden "Prefs" button: the window opens modally, and whatever it did,
// the default keys are back once it has closed.
TEST_F(PrefsWindow, PrefsButtonRestoresTheDefaultKeys) {
  Window1* main = Window1::instance();
  struct Case {
    const char* button;
    QByteArray file;
  };
  const Case cases[] = {
      {"OK", "PESTPREFS\t0\t100\t100\t65\t110\t0\t1\t0\t1\t0\t0\tENDOFFILE"},
      {"Cancel", kDefaultFile},
  };
  for (const Case& c : cases) {
    // With no file, opening writes the default one, which Cancel then leaves in place.
    QFile::remove(Window2::prefsPath());
    main->successkey = 49;
    main->failkey = 48;
    onNextModal([&c](QWidget* modal) {
      auto* w = qobject_cast<Window2*>(modal);
      ASSERT_NE(w, nullptr);
      // Either way of being modal passes.
      EXPECT_TRUE(w->isModal() || w->windowModality() != Qt::NonModal);
      w->tempsuccesskey = 65;
      w->CheckBox2()->setChecked(true);
      if (QByteArray(c.button) == "OK") w->PushButton4_Action();
      else w->PushButton5()->click();
    });
    // Returns once the modal window has closed. Whatever was pressed, the keys come back as 121
    // and 110 with both flags off.
    main->PushButton6_Action();
    EXPECT_EQ(main->successkey, 121) << c.button;
    EXPECT_EQ(main->failkey, 110) << c.button;
    EXPECT_FALSE(main->successall) << c.button;
    EXPECT_FALSE(main->failall) << c.button;
    EXPECT_EQ(readPrefsFile(), c.file) << c.button;
  }
}

TEST_F(PrefsWindow, LoadprefsSetsOnlyTheKeys) {
  Window1* main = Window1::instance();
  main->successkey = 49;
  main->failkey = 48;
  main->successall = true;
  main->failall = true;
  main->stepnum = 7;
  main->Timer5_Action();
  main->loadprefs();
  EXPECT_EQ(main->successkey, 121);
  EXPECT_EQ(main->failkey, 110);
  EXPECT_FALSE(main->successall);
  EXPECT_FALSE(main->failall);
  // Even after Timer5_Action, loadprefs leaves stepnum at 7.
  EXPECT_EQ(main->stepnum, 7);
}

TEST_F(PrefsWindow, KeyCaptureTakesAnyKeyButTheArrows) {
  struct Case {
    int key;
    QString text;
    Qt::KeyboardModifiers mods;
    int64_t code;  // -1: the window stays open
  };
  // Arrow keys (also from the keypad), modifier keys, function keys and Ctrl combinations keep the
  // window open. Enter and Escape count with or without text, and a letter gives the code of the
  // character typed, so Shift+Y gives 89.
  const Case cases[] = {
      {Qt::Key_Left, "", Qt::NoModifier, -1},
      {Qt::Key_Right, "", Qt::NoModifier, -1},
      {Qt::Key_Up, "", Qt::NoModifier, -1},
      {Qt::Key_Down, "", Qt::KeypadModifier, -1},
      {Qt::Key_Shift, "", Qt::ShiftModifier, -1},
      {Qt::Key_F5, "", Qt::NoModifier, -1},
      {Qt::Key_Y, "\x19", Qt::ControlModifier, -1},
      {Qt::Key_Y, "y", Qt::NoModifier, 121},
      {Qt::Key_Y, "Y", Qt::ShiftModifier, 89},
      {Qt::Key_Return, "\r", Qt::NoModifier, 13},
      {Qt::Key_Enter, "", Qt::KeypadModifier, 13},
      {Qt::Key_Tab, "\t", Qt::NoModifier, 9},
      {Qt::Key_Space, " ", Qt::NoModifier, 32},
      {Qt::Key_Escape, "\x1b", Qt::NoModifier, 27},
      {Qt::Key_Escape, "", Qt::NoModifier, 27},
      {Qt::Key_Backspace, "\b", Qt::NoModifier, 8},
      {Qt::Key_Delete, "", Qt::NoModifier, 127},
      {Qt::Key_Eacute, QString::fromUtf8("\xC3\xA9"), Qt::NoModifier, 0xE9},
  };
  Window2* prefs = Window2::instance();
  for (const Case& c : cases) {
    prefs->selectedkey = -5;
    QPointer<Window3> k = Window3::instance();
    k->show();
    pressKey(k, c.key, c.text, c.mods);
    if (c.code < 0) {
      EXPECT_TRUE(k && k->isVisible()) << c.key;
      EXPECT_EQ(prefs->selectedkey, -5) << c.key;
      // A refused key leaves the window open, so it is closed here before the next case.
      k->close();
    } else {
      EXPECT_TRUE(!k || !k->isVisible()) << c.key;
      EXPECT_EQ(prefs->selectedkey, c.code) << c.key;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(PrefsWindow, KeyButtonsCaptureIntoTheirKeyAndLabel) {
  Window2* w = Window2::instance();
  onNextModal([](QWidget* modal) {
    auto* k = qobject_cast<Window3*>(modal);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->windowTitle(), "Select a key");
    EXPECT_EQ(k->size(), QSize(348, 81));
    EXPECT_EQ(k->StaticText1()->text(), "PRESS ANY KEY TO SELECT IT");
    // The arrow is refused and the window waits for the Return that follows.
    pressKey(k, Qt::Key_Left, "");
    EXPECT_TRUE(k->isVisible());
    pressKey(k, Qt::Key_Return, "\r");
  });
  w->PushButton2_Action();
  EXPECT_EQ(w->tempsuccesskey, 13);
  EXPECT_EQ(w->StaticText5()->text(), "KEY =     ENTER");

  onNextModal([](QWidget* modal) { pressKey(modal, Qt::Key_Delete, ""); });
  w->PushButton3_Action();
  EXPECT_EQ(w->tempfailkey, 127);
  EXPECT_EQ(w->StaticText6()->text(), "KEY =     DELETE");
  // Capturing the failure key leaves the success key as it was.
  EXPECT_EQ(w->tempsuccesskey, 13);
}

// A configuration folder that cannot be made or a file that cannot be read:
// the window opens once, with its own values, and stays usable. Each save
// there fails and says why.
TEST_F(PrefsWindow, UnusableConfigFolder) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    QString reason;
    bool savedOnOpen = false;  // no file there: opening writes one
  };
  // A plain file here makes any folder below it impossible to create.
  const QString blocker = home_.filePath("blocker");
  // In the first case no PREFS exists, so opening tries to write one and reports ENOTDIR. A folder
  // or a pipe counts as present, so opening writes nothing and only the save reports "Not a
  // regular file".
  const Case cases[] = {
      {"folder's parent is a file",
       [&] {
         QFile f(blocker);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker + "/config"));
       },
       systemErrorText(ENOTDIR), true},
      {"PREFS is a folder", [] { ASSERT_TRUE(QDir().mkpath(Window2::prefsPath())); }, "Not a regular file"},
      {"PREFS is a pipe",
       [] {
         ASSERT_TRUE(QDir().mkpath(QFileInfo(Window2::prefsPath()).absolutePath()));
         ASSERT_EQ(::mkfifo(QFile::encodeName(Window2::prefsPath()).constData(), 0600), 0);
       },
       "Not a regular file"},
  };
  for (const Case& c : cases) {
    c.prepare();
    Window2* w = nullptr;
    // answeringModals answers any message box and returns whether one was shown and what it said.
    const auto opened = reporttest::answeringModals([&] { w = Window2::instance(); });
    EXPECT_EQ(opened.shown, c.savedOnOpen) << c.what;
    expectShown(w, 0, 100, 100, "KEY =      y", "KEY =     n", {false, true, false, false});
    EXPECT_EQ(w->tempsuccesskey, 121) << c.what;
    w->PushButton1_Action();
    // OK after Reset Defaults must fail with each case's reason.
    const auto saved = reporttest::answeringModals([&] { w->PushButton4_Action(); });
    EXPECT_EQ(saved.text, QStringLiteral("The preferences could not be saved to \"%1\".\n\n%2")
                              .arg(QDir::toNativeSeparators(Window2::prefsPath()), c.reason))
        << c.what;
    // The main window holds 121 as the success key after the failed save.
    EXPECT_EQ(Window1::instance()->successkey, 121) << c.what;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Removes a file or pipe left as PREFS, then a folder left as PREFS. It then points the
    // configuration back at the fixture's folder for the next case.
    QFile::remove(Window2::prefsPath());
    QDir(Window2::prefsPath()).removeRecursively();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath("config")));
  }
}

}  // namespace

int main(int argc, char** argv) {
  // When no platform is chosen, the offscreen one lets the tests run with no display.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Nothing may touch the real user's configuration, even before a test sets its own folder.
  QTemporaryDir config;
  // Set before QApplication is made; config lives until main returns.
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("orvane"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
