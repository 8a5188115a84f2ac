// Saving PREFS when the disk is full or PREFS is not a plain file: the old
// file, or whatever stands in its place, stays exactly as it was, and a
// message says why.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <functional>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

#include "prefs/window2.h"
#include "tests/file_kinds.h"
#include "tests/full_folder.h"
#include "tests/report/report_test_support.h"

using reporttest::answeringModals;
using reporttest::ModalSeen;
using reporttest::readAll;
using reporttest::writeFile;
using namespace filetest;

namespace {

const QByteArray kOldFile = "PESTPREFS\t5\t50\t75\t120\t66\t0\t0\t1\t0\t0\t0\tENDOFFILE";
const QByteArray kDefaultFile = "PESTPREFS\t0\t100\t100\t121\t110\t0\t0\t0\t1\t0\t0\tENDOFFILE";
// The default file with the success key changed to A (65), as "OK" saves it.
const QByteArray kSavedFile = "PESTPREFS\t0\t100\t100\t65\t110\t0\t0\t0\t1\t0\t0\tENDOFFILE";

QString failureMessage(const QString& reason) {
  return QStringLiteral("The preferences could not be saved to \"%1\".\n\n%2")
      .arg(QDir::toNativeSeparators(Window2::prefsPath()), reason);
}

class PrefsSave : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    useConfig(home_.filePath("config"));
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // PREFS then lives in `folder`/orvane, which is made here.
  static void useConfig(const QString& folder) {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
    ASSERT_TRUE(QDir().mkpath(prefsFolder()));
  }
  static QString prefsFolder() { return QFileInfo(Window2::prefsPath()).absolutePath(); }

  // Opens the preferences window as its caller does, answering any message.
  static Window2* openWindow(ModalSeen* seen = nullptr) {
    Window2* w = nullptr;
    const ModalSeen s = answeringModals([&w] { w = Window2::instance(); });
    if (seen) *seen = s;
    return w;
  }

  // "OK" with the success key changed, so that a save would change the file.
  static ModalSeen pressOkWithNewKey(Window2* w) {
    w->tempsuccesskey = 65;
    return answeringModals([w] { w->PushButton4_Action(); });
  }

  QTemporaryDir home_;
};

TEST_F(PrefsSave, OkOnAFullDiskKeepsTheOldFileAndSaysWhy) {
  fulltest::FullFolder full;
  ASSERT_TRUE(full.isValid());
  useConfig(full.path());
  ASSERT_TRUE(writeFile(Window2::prefsPath(), kOldFile));
  ModalSeen opened;
  Window2* w = openWindow(&opened);
  EXPECT_FALSE(opened.shown);
  EXPECT_EQ(w->Slider3()->value(), 75);

  ModalSeen saved;
  ASSERT_TRUE(full.whileFull([&] { saved = pressOkWithNewKey(w); }));
  EXPECT_EQ(saved.text, failureMessage(full.reason()));
  EXPECT_EQ(readAll(Window2::prefsPath()), kOldFile);
  EXPECT_EQ(entries(prefsFolder()), QStringList{"PREFS"});  // no temporary copy left behind
}

TEST_F(PrefsSave, OpeningWithNoFileOnAFullDiskLeavesNoFileAndTheWindowUsable) {
  fulltest::FullFolder full;
  ASSERT_TRUE(full.isValid());
  useConfig(full.path());
  Window2* w = nullptr;
  ModalSeen opened;
  ASSERT_TRUE(full.whileFull([&] { w = openWindow(&opened); }));
  EXPECT_EQ(opened.text, failureMessage(full.reason()));
  EXPECT_TRUE(entries(prefsFolder()).isEmpty());

  // Nothing was read: the window shows its stored values and Open's keys.
  ASSERT_EQ(Window2::instance(), w);
  EXPECT_EQ(w->Slider1()->value(), 0);
  EXPECT_EQ(w->Slider2()->value(), 100);
  EXPECT_EQ(w->StaticText5()->text(), "KEY =      y");
  EXPECT_EQ(w->StaticText6()->text(), "KEY =     n");
  EXPECT_TRUE(w->RadioButton2()->isChecked());
  EXPECT_EQ(w->tempsuccesskey, 121);
  EXPECT_EQ(w->tempfailkey, 110);
  QPointer<Window2> open(w);
  w->PushButton5()->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(open.isNull());
}

// Whatever is not a plain file is left alone, also behind a link: a rename
// over a link's end would turn a FIFO or a device into a plain file.
TEST_F(PrefsSave, WhatIsNotAPlainFileIsRefusedAndLeftAsItWas) {
  const QString scratch = home_.filePath("scratch");
  ASSERT_TRUE(QDir().mkpath(scratch));
  int made = 0;
  for (const NotRegular& c : kNotRegular) {
    SCOPED_TRACE(c.what);
    useConfig(home_.filePath(QStringLiteral("config%1").arg(made)));
    const QString prefs = Window2::prefsPath();
    const QString target = c.throughLink ? QDir(scratch).filePath(QString::number(made)) : prefs;
    ++made;
    if (!c.make(target)) {
      ASSERT_NE(geteuid(), 0u) << "root can make every kind of file";
      continue;
    }
    if (c.throughLink) {
      ASSERT_TRUE(QFile::link(target, prefs));
    }
    const Identity link = identity(prefs, false);
    const Identity end = identity(target, true);
    const QStringList scratchBefore = entries(scratch);

    ModalSeen opened;
    Window2* w = openWindow(&opened);
    EXPECT_FALSE(opened.shown);  // it is there, so opening writes nothing
    const ModalSeen saved = pressOkWithNewKey(w);

    EXPECT_EQ(saved.text, failureMessage(refusal(target, c.throughLink)));
    EXPECT_EQ(identity(prefs, false), link);
    EXPECT_EQ(identity(target, true), end);
    EXPECT_EQ(linkText(prefs), c.throughLink ? target : QString());
    EXPECT_EQ(entries(prefsFolder()), QStringList{"PREFS"});
    EXPECT_EQ(entries(scratch), scratchBefore);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A PREFS linked elsewhere by its user is written where the link points; the
// link stays a link. A link to a file not yet there makes that file.
TEST_F(PrefsSave, ALinkToAPlainFileIsWrittenThrough) {
  const QString elsewhere = home_.filePath("elsewhere");
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  struct Case {
    const char* what;
    QString linkText;  // as the link holds it
    bool targetThere;
  };
  const Case cases[] = {
      {"absolute link", QDir(elsewhere).filePath("a"), true},
      {"relative link", "../../elsewhere/b", true},
      {"link to a missing file", QDir(elsewhere).filePath("c"), false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    useConfig(home_.filePath(QStringLiteral("config%1").arg(n++)));
    const QString prefs = Window2::prefsPath();
    const QString target = QFileInfo(QFileInfo(prefs).dir(), c.linkText).absoluteFilePath();
    if (c.targetThere) {
      ASSERT_TRUE(writeFile(target, kDefaultFile));
    }
    ASSERT_EQ(::symlink(QFile::encodeName(c.linkText).constData(), QFile::encodeName(prefs).constData()), 0);

    ModalSeen opened;
    Window2* w = openWindow(&opened);
    EXPECT_FALSE(opened.shown);
    const ModalSeen saved = pressOkWithNewKey(w);
    EXPECT_FALSE(saved.shown) << saved.text.toStdString();

    EXPECT_EQ(linkText(prefs), c.linkText);
    EXPECT_EQ(readAll(target), kSavedFile);
    EXPECT_EQ(entries(prefsFolder()), QStringList{"PREFS"});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_EQ(entries(elsewhere), (QStringList{"a", "b", "c"}));  // no temporary copy left behind
}

}  // namespace
