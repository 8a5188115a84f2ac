// A path typed into the printer dialog names one file throughout: the file
// asked about is the file refused or replaced, a link is written through and
// stays, and no check creates or removes a file. The dialog offers only what
// printing honours.
#include <QDir>
#include <cerrno>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "print_dialog_driver.h"
#include "report/report_dialogs.h"
#include "report_test_support.h"
#include "tests/file_kinds.h"
#include "tests/read_only_folder.h"
#include "tests/system_error.h"

using reporttest::readAll;
using reporttest::writeFile;
using errortest::systemErrorText;
using namespace filetest;
using namespace printtest;

namespace {

const QByteArray kOld = "the old file";

Message isFolder(const QString& path) { return {"Print", path + " is a directory.\nPlease choose a different file name."}; }

// The program runs with its home folder H and its working folder C apart.
class TypedPrintPath : public OutputWindowTest {
 protected:
  void SetUp() override {
    OutputWindowTest::SetUp();
    home = dir.filePath("H");
    work = dir.filePath("C");
    ASSERT_TRUE(QDir().mkpath(home) && QDir().mkpath(work) && QDir().mkpath(home + "/target"));
    savedHome = qgetenv("HOME");
    savedWork = QDir::currentPath();
    qputenv("HOME", QFile::encodeName(home));
    ASSERT_TRUE(QDir::setCurrent(work));
    ASSERT_EQ(QDir::homePath(), home);
  }
  void TearDown() override {
    QDir::setCurrent(savedWork);
    qputenv("HOME", savedHome);
    OutputWindowTest::TearDown();
  }

  // Everything in each folder the tests use, to tell that nothing was made or removed.
  QMap<QString, QStringList> listing() const {
    QMap<QString, QStringList> all;
    for (const QString& folder : {home, work, home + "/target"}) all[folder] = entries(folder);
    return all;
  }

  // "Print" with `typed` in the real dialog's file field.
  std::vector<Message> printTyped(const QString& typed, QMessageBox::StandardButton answer = QMessageBox::Yes) {
    pdfPath = typed;
    return print(true, answer);
  }

  QString home, work;
  QByteArray savedHome;
  QString savedWork;
};

// Qt writes a relative path's PDF under the home folder; the question, the
// refusal and the write all go to that same file, whatever lies in the
// working folder under that name.
TEST_F(TypedPrintPath, ARelativePathNamesTheFileUnderHomeThroughout) {
  enum Thing { kNothing, kFile, kFifo, kFolder };
  const auto make = [](Thing thing, const QString& path) {
    switch (thing) {
      case kNothing: return true;
      case kFile: return writeFile(path, kOld);
      case kFifo: return makeFifo(path);
      case kFolder: return makeFolder(path);
    }
    return false;
  };
  const struct {
    const char* name;
    Thing inHome, inWork;
    QMessageBox::StandardButton answer;
    bool asked, stays, printed;
  } cases[] = {
      {"both.pdf", kFile, kFile, QMessageBox::Yes, true, false, true},
      {"no.pdf", kFile, kNothing, QMessageBox::No, true, true, false},
      {"rel.pdf", kNothing, kFile, QMessageBox::Yes, false, false, true},
      {"cfifo.pdf", kNothing, kFifo, QMessageBox::Yes, false, false, true},
      {"cdir.pdf", kNothing, kFolder, QMessageBox::Yes, false, false, true},
      {"hdir.pdf", kFolder, kNothing, QMessageBox::Yes, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString inHome = home + "/" + c.name, inWork = work + "/" + c.name;
    ASSERT_TRUE(make(c.inHome, inHome) && make(c.inWork, inWork));
    const Identity homeBefore = identity(inHome, false), workBefore = identity(inWork, false);
    auto expectedListing = listing();
    if (c.inHome == kNothing && c.printed) {
      expectedListing[home].append(c.name);
      expectedListing[home].sort();
    }

    const std::vector<Message> seen = printTyped(c.name, c.answer);

    std::vector<Message> expected;
    if (c.asked) expected.push_back(question(inHome));
    if (c.inHome == kFolder) expected.push_back(isFolder(inHome));
    if (c.stays) expected.push_back(stillInDialog(inHome));
    EXPECT_EQ(seen, expected);
    if (c.printed) {
      EXPECT_TRUE(isWholePdf(readAll(inHome)));
    } else {
      EXPECT_EQ(identity(inHome, false), homeBefore);
    }
    EXPECT_EQ(identity(inWork, false), workBefore);
    EXPECT_EQ(listing(), expectedListing);
  }
}

// A link is written through to the file it ends at, as Save writes it, and
// stays a link: also a dangling one, whose end only the write creates.
TEST_F(TypedPrintPath, ALinkIsWrittenThroughAndStaysALink) {
  const QString target = home + "/target";
  ASSERT_TRUE(writeFile(target + "/old-target.pdf", kOld));
  const struct {
    const char* link;
    bool typedWhole;    // typed as its whole path, else by its name alone
    QStringList chain;  // what the link and each next link point at, as written in them
    QString end;        // the file printed into
    bool asked;
  } cases[] = {
      {"dl.pdf", false, {target + "/dl-target.pdf"}, target + "/dl-target.pdf", false},
      {"wl.pdf", true, {target + "/wl-target.pdf"}, target + "/wl-target.pdf", false},
      {"rl.pdf", false, {"target/rl-target.pdf"}, target + "/rl-target.pdf", false},
      {"cl.pdf", true, {"cl-next.pdf", "target/cl-target.pdf"}, target + "/cl-target.pdf", false},
      {"ol.pdf", false, {target + "/old-target.pdf"}, target + "/old-target.pdf", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    QStringList links{home + "/" + c.link};
    for (qsizetype i = 0; i < c.chain.size(); ++i) {
      ASSERT_EQ(::symlink(QFile::encodeName(c.chain[i]).constData(), QFile::encodeName(links.last()).constData()), 0);
      if (i + 1 < c.chain.size()) links.append(home + "/" + c.chain[i]);
    }
    auto expectedListing = listing();
    if (!QFileInfo::exists(c.end)) {
      expectedListing[target].append(QFileInfo(c.end).fileName());
      expectedListing[target].sort();
    }

    const std::vector<Message> seen = printTyped(c.typedWhole ? links[0] : c.link);

    EXPECT_EQ(seen, c.asked ? std::vector<Message>{question(links[0])} : std::vector<Message>{});
    for (qsizetype i = 0; i < links.size(); ++i) {
      EXPECT_TRUE(QFileInfo(links[i]).isSymLink()) << links[i].toStdString();
      EXPECT_EQ(linkText(links[i]), c.chain[i]);
    }
    EXPECT_TRUE(isWholePdf(readAll(c.end)));
    EXPECT_EQ(listing(), expectedListing);
  }
}

// What cannot be written is named in the dialog, which stays open, before
// any question; the folder that counts is the one the file is written in,
// at the end of a link. Nothing is made or removed on the way.
TEST_F(TypedPrintPath, WhatCannotBeWrittenIsNamedAndTheDialogStays) {
  const QString ro = home + "/ro", target = home + "/target";
  ASSERT_TRUE(QDir().mkpath(ro));
  ASSERT_TRUE(writeFile(ro + "/old.pdf", kOld));
  ASSERT_EQ(::symlink(QFile::encodeName(target + "/through.pdf").constData(), QFile::encodeName(ro + "/out.pdf").constData()), 0);
  ASSERT_EQ(::symlink(QFile::encodeName(ro + "/in.pdf").constData(), QFile::encodeName(home + "/in.pdf").constData()), 0);
  ASSERT_TRUE(writeFile(target + "/through.pdf", kOld));
  const ReadOnlyFolder readOnly(ro);
  if (readOnly.reason.isEmpty()) GTEST_SKIP() << "no way to make a folder read-only here";
  const QString noFolder = systemErrorText(ENOENT);
  const struct {
    const char* typed;
    QString why;  // empty: it can be written
  } cases[] = {
      {"ro/new.pdf", readOnly.reason},
      {"ro/old.pdf", readOnly.reason},
      {"in.pdf", readOnly.reason},     // a link whose end is in the read-only folder
      {"missing/new.pdf", noFolder},   // a folder that is not there
      {"ro/out.pdf", QString()},       // a link in it whose end is elsewhere
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const QString path = home + "/" + c.typed;
    const auto before = listing();
    const QStringList roBefore = entries(ro);

    const std::vector<Message> seen = printTyped(c.typed);

    if (c.why.isEmpty()) {
      EXPECT_EQ(seen, std::vector<Message>{question(path)});
      EXPECT_TRUE(isWholePdf(readAll(target + "/through.pdf")));
    } else {
      EXPECT_EQ(seen, (std::vector<Message>{notWritable(path, c.why), stillInDialog(path)}));
    }
    EXPECT_EQ(listing(), before);
    EXPECT_EQ(entries(ro), roBefore);
  }
  EXPECT_EQ(readAll(ro + "/old.pdf"), kOld);
}

// The controls `root` shows on each of its tabs, by object name, a greyed
// one in brackets (the insides of spin boxes, tab bars and the button box
// left out).
QStringList shownControls(QWidget* root) {
  QStringList names;
  const auto collect = [&] {
    for (QWidget* w : root->findChildren<QWidget*>()) {
      const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                           qobject_cast<QAbstractSpinBox*>(w) ||
                           (qobject_cast<QLineEdit*>(w) && !qobject_cast<QAbstractSpinBox*>(w->parentWidget()));
      const QString name = w->isEnabled() ? w->objectName() : "(" + w->objectName() + ")";
      if (control && w->isVisible() && !qobject_cast<QTabBar*>(w->parentWidget()) &&
          !qobject_cast<QDialogButtonBox*>(w->parentWidget()) && !names.contains(name)) {
        names.append(name);
      }
    }
  };
  collect();
  for (QTabWidget* tabs : root->findChildren<QTabWidget*>()) {
    for (int i = 0; i < tabs->count(); ++i) {
      if (!tabs->isTabVisible(i) || !tabs->isTabEnabled(i)) continue;
      tabs->setCurrentIndex(i);
      collect();
    }
  }
  names.sort();
  return names;
}

// Printing to a file honours the page (size, orientation, margins), the page
// range, copies, collation and order; everything else is taken out of the
// dialog, not merely left to be ignored.
TEST(PrinterDialog, OffersOnlyWhatPrintingToAFileHonours) {
  QStringList inDialog, inProperties;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    for (auto* button : dialog->findChildren<QPushButton*>()) {
      if (button->text().contains("Options")) button->click();  // "Options >>" shows the options
    }
    // A page range chosen enables its from and to.
    dialog->findChild<QRadioButton*>("printRange")->setChecked(true);
    inDialog = shownControls(dialog);
    auto* properties = dialog->findChild<QPushButton*>("properties");
    QTimer::singleShot(0, [&] {
      auto* propertiesDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (propertiesDialog && propertiesDialog != dialog) {
        inProperties = shownControls(propertiesDialog);
        propertiesDialog->reject();
      }
      dialog->reject();
    });
    properties->click();
  });
  QPrinter printer;
  EXPECT_FALSE(orvane::showPrinterDialog(printer));
  // A PDF has no sides: Qt greys the two-sided choices.
  EXPECT_EQ(inDialog, (QStringList{"(duplexLong)", "(duplexShort)", "collate", "color", "copies", "fileBrowser",
                                   "filename", "from", "grayscale", "noDuplex", "printAll", "printRange", "printers",
                                   "properties", "reverse", "to"}));
  // Width and height are for a custom page size.
  EXPECT_EQ(inProperties, (QStringList{"(pageHeight)", "(pageWidth)", "bottomMargin", "landscape", "leftMargin",
                                       "pageSizeCombo", "portrait", "rightMargin", "topMargin", "unitCombo"}));
}

}  // namespace
