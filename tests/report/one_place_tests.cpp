// A path that climbs out of a link with "..", as in F/lnk/../name, names the
// file the system finds there: the folder that holds the link's target. Every
// check, the question before a file is replaced, the temporary copy and the
// file written are in that one place, for the checked writer, "Save" and
// "Print", chosen by a program or typed into the real dialogs. Cleaning the
// path as text would name F/name instead: a copy made in F then fails to move
// to another file system, or a folder the dialog never judged must be
// writable, or the wrong file is replaced.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/regular_file.h"
#include "print_dialog_driver.h"
#include "report/window4.h"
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

const QByteArray kOld = "the old file", kNew = "the new report";

dev_t deviceOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : 0;
}

// A folder on another file system than `near`: one under /dev/shm where that
// is one, else a small tmpfs mounted over a temporary folder as root. Empty
// path() where neither can be had.
class FolderElsewhere {
 public:
  explicit FolderElsewhere(const QString& near) : shm_(QStringLiteral("/dev/shm/orvane-XXXXXX")) {
    if (shm_.isValid() && deviceOf(shm_.path()) != deviceOf(near)) {
      path_ = shm_.path();
    } else if (geteuid() == 0 && own_.isValid() &&
               ::mount("tmpfs", QFile::encodeName(own_.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                       "size=1m,mode=0700") == 0) {
      mounted_ = true;
      path_ = own_.path();
    }
  }
  ~FolderElsewhere() {
    if (mounted_) ::umount2(QFile::encodeName(own_.path()).constData(), MNT_DETACH);
  }
  FolderElsewhere(const FolderElsewhere&) = delete;
  FolderElsewhere& operator=(const FolderElsewhere&) = delete;

  QString path() const { return path_; }

 private:
  QTemporaryDir shm_, own_;
  QString path_;
  bool mounted_ = false;
};

// The ways a file is written: the checked writer itself (which also writes
// the preferences), "Save" and "Print" with the path chosen by a program or
// typed into the real dialog.
enum Way { kWriter, kSave, kSaveDialog, kPrint, kPrintDialog };
constexpr Way kWays[] = {kWriter, kSave, kSaveDialog, kPrint, kPrintDialog};
const char* const kWayNames[] = {"writer", "save", "savedialog", "print", "printdialog"};

bool prints(Way way) { return way == kPrint || way == kPrintDialog; }

// The save dialog's question before it replaces `name`.
Message saveQuestion(const QString& name) {
  return {QStringLiteral("Save As"), name + QStringLiteral(" already exists.\nDo you want to replace it?")};
}

// The program runs in F, which is also its home folder, so a path typed into
// either dialog is taken under F.
class OnePlace : public OutputWindowTest {
 protected:
  void SetUp() override {
    OutputWindowTest::SetUp();
    // Qt's file dialog keeps its state in the user's settings, whose folder
    // Qt fixes at their first use: fixed here, before the home folder moves.
    QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
    F = QDir(dir.path()).canonicalPath();
    savedHome = qgetenv("HOME");
    savedWork = QDir::currentPath();
    qputenv("HOME", QFile::encodeName(F));
    ASSERT_TRUE(QDir::setCurrent(F));
    window->EditField1()->setPlainText(QString::fromLatin1(kNew));
  }
  void TearDown() override {
    QDir::setCurrent(savedWork);
    qputenv("HOME", savedHome);
    OutputWindowTest::TearDown();
  }

  // `typed` (a path under F) written the `way` way; the messages shown, and
  // the writer's error as a message of its own.
  std::vector<Message> write(Way way, const QString& typed) {
    const QString path = F + "/" + typed;
    switch (way) {
      case kWriter: {
        QString error;
        if (writeRegularFile(path, kNew, &error)) return {};
        return {{QStringLiteral("writer"), error}};
      }
      case kSave: savePath = path; return save();
      case kSaveDialog: savePath = typed; return save(true);
      case kPrint: pdfPath = path; return print();
      case kPrintDialog: pdfPath = typed; return print(true);
    }
    return {};
  }

  // What writing `typed` the `way` way shows when it fails for `reason`.
  Message failure(Way way, const QString& typed, const QString& reason) const {
    const QString path = F + "/" + typed;
    if (way == kWriter) return {QStringLiteral("writer"), reason};
    if (prints(way)) return printFailure(path, reason);
    return {QStringLiteral("Save"), QStringLiteral("The report could not be saved to \"%1\".\n\n%2")
                                        .arg(QDir::toNativeSeparators(path), reason)};
  }

  // Whether `file` holds what the `way` way writes.
  static bool holdsWritten(Way way, const QString& file) {
    return prints(way) ? isWholePdf(readAll(file)) : readAll(file) == kNew;
  }

  QString F;
  QByteArray savedHome;
  QString savedWork;
};

// F/lnk is a link to T/sub, on another file system. "lnk/../name" is T/name:
// a new file is made there, an old one is asked about and replaced there, and
// a link whose target climbs out of lnk is written through to T as well,
// while what stands at the text-cleaned F/name is left alone. Nothing is left
// behind in either folder, and every link stays as it was.
TEST_F(OnePlace, APathClimbingOutOfALinkIsWrittenOnTheFileSystemItNames) {
  const FolderElsewhere elsewhere(F);
  if (elsewhere.path().isEmpty()) GTEST_SKIP() << "no second file system: /dev/shm is not one and mounting needs root";
  const QString T = QDir(elsewhere.path()).canonicalPath();
  ASSERT_TRUE(QDir().mkpath(T + "/sub"));
  ASSERT_TRUE(QFile::link(T + "/sub", F + "/lnk"));

  for (const Way way : kWays) {
    const QString w = QString::fromLatin1(kWayNames[way]), ext = prints(way) ? ".pdf" : ".rtf";
    const struct {
      QString typed;
      QString end;       // the name in T that is written
      bool old;          // T holds an old file by that name
      QString linkText;  // typed names a link holding this
    } cases[] = {
        {"lnk/../" + w + "-new" + ext, w + "-new" + ext, false, {}},
        {"lnk/../" + w + "-old" + ext, w + "-old" + ext, true, {}},
        {w + "-link" + ext, w + "-end" + ext, false, "lnk/../" + w + "-end" + ext},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(kWayNames[way] + (": " + c.typed).toStdString());
      if (c.old) {
        ASSERT_TRUE(writeFile(T + "/" + c.end, kOld));
      }
      if (!c.linkText.isEmpty()) {
        ASSERT_TRUE(QFile::link(c.linkText, F + "/" + c.typed));
        // Where cleaning the link's target as text would write.
        ASSERT_TRUE(makeFifo(F + "/" + c.end));
      }
      const Identity cleaned = identity(F + "/" + c.end, false);
      const QStringList inF = entries(F);
      QStringList inT = entries(T);
      if (!c.old) {
        inT.append(c.end);
        inT.sort();
      }
      if (way == kWriter) {
        EXPECT_EQ(writtenFile(F + "/" + c.typed).toStdString(), (T + "/" + c.end).toStdString());
        EXPECT_EQ(unwritableReason(F + "/" + c.typed), QString());
        EXPECT_EQ(notRegularFileReason(F + "/" + c.typed), QString());
      }

      const std::vector<Message> seen = write(way, c.typed);

      std::vector<Message> expected;
      if (c.old && way == kSaveDialog) expected.push_back(saveQuestion(c.end));
      if (c.old && way == kPrintDialog) expected.push_back(question(F + "/" + c.typed));
      EXPECT_EQ(seen, expected);
      EXPECT_TRUE(holdsWritten(way, T + "/" + c.end));
      EXPECT_EQ(identity(F + "/" + c.end, false), cleaned);
      EXPECT_EQ(entries(F), inF);
      EXPECT_EQ(entries(T), inT);
      EXPECT_EQ(entries(T + "/sub"), QStringList{});
      EXPECT_EQ(linkText(F + "/lnk"), T + "/sub");
      if (!c.linkText.isEmpty()) {
        EXPECT_EQ(linkText(F + "/" + c.typed), c.linkText);
      }
    }
  }
}

// Qt's save dialog takes a typed "lnk/../name" as the system does, unless its
// listing of F holds the name that cleaning the text gives: then that file
// is the one picked, asked about and returned. Either way the file asked
// about is the file written, and the other is left alone.
TEST_F(OnePlace, TheSaveDialogWritesTheFileItAskedAbout) {
  const QString T = F + "/T";
  ASSERT_TRUE(QDir().mkpath(T + "/sub"));
  ASSERT_TRUE(QFile::link(T + "/sub", F + "/lnk"));
  const struct {
    const char* name;
    bool inF, inT;  // whether an old file by that name is in F, in T
    QString written;
  } cases[] = {
      {"t.rtf", false, true, T + "/t.rtf"},
      {"both.rtf", true, true, F + "/both.rtf"},
      {"f.rtf", true, false, F + "/f.rtf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QString::fromLatin1(c.name), other = c.written.startsWith(T) ? F + "/" + name : T + "/" + name;
    ASSERT_TRUE((!c.inF || writeFile(F + "/" + name, kOld)) && (!c.inT || writeFile(T + "/" + name, kOld)));

    EXPECT_EQ(write(kSaveDialog, "lnk/../" + name), std::vector<Message>{saveQuestion(name)});
    EXPECT_EQ(readAll(c.written), kNew);
    EXPECT_EQ(QFileInfo::exists(other), c.inF && c.inT);
    if (c.inF && c.inT) {
      EXPECT_EQ(readAll(other), kOld);
    }
  }
}

// On one file system: F/ro/lnk is a link to F/w/sub and F/ro cannot be
// written. "ro/lnk/../name" is F/w/name, which can: every way writes it, and
// none needs F/ro.
TEST_F(OnePlace, TheFolderTheTextNamesNeedNotBeWritable) {
  const QString ro = F + "/ro", w = F + "/w";
  ASSERT_TRUE(QDir().mkpath(ro) && QDir().mkpath(w + "/sub"));
  ASSERT_TRUE(QFile::link(w + "/sub", ro + "/lnk"));
  const ReadOnlyFolder readOnly(ro);
  if (readOnly.reason.isEmpty()) GTEST_SKIP() << "no way to make a folder read-only here";

  for (const Way way : kWays) {
    const QString name = QString::fromLatin1(kWayNames[way]) + (prints(way) ? ".pdf" : ".rtf");
    const QString typed = "ro/lnk/../" + name;
    SCOPED_TRACE(typed.toStdString());
    QStringList inW = entries(w) << name;
    inW.sort();
    if (way == kWriter) {
      EXPECT_EQ(writtenFile(F + "/" + typed).toStdString(), (w + "/" + name).toStdString());
      EXPECT_EQ(unwritableReason(F + "/" + typed), QString());
    }

    EXPECT_EQ(write(way, typed), std::vector<Message>{});
    EXPECT_TRUE(holdsWritten(way, w + "/" + name));
    EXPECT_EQ(entries(ro), QStringList{"lnk"});
    EXPECT_EQ(entries(w), inW);
    EXPECT_EQ(entries(w + "/sub"), QStringList{});
  }
}

// Where the path through the link cannot be followed to a folder, or ends at
// something that is not a regular file, each way says why in the system's
// words (the printer dialog before it closes), writes nothing and leaves the
// links as they were; what stands at the text-cleaned place is not taken.
TEST_F(OnePlace, APathThatCannotBeFollowedSaysWhyInTheSystemsWords) {
  const QString T = F + "/T";
  ASSERT_TRUE(QDir().mkpath(T + "/sub") && QDir().mkpath(F + "/missing") && QDir().mkpath(F + "/plain"));
  ASSERT_TRUE(QFile::link(T + "/sub", F + "/lnk"));
  ASSERT_TRUE(writeFile(T + "/plain", kOld));
  ASSERT_TRUE(makeFifo(T + "/pipe.pdf"));
  ASSERT_TRUE(writeFile(F + "/pipe.pdf", kOld));
  const struct {
    const char* typed;
    QString why;
    bool notRegular;  // the printer dialog leaves it to printing to refuse
  } cases[] = {
      {"lnk/../missing/new.pdf", systemErrorText(ENOENT), false},
      {"lnk/../plain/new.pdf", systemErrorText(ENOTDIR), false},
      {"loop.pdf", systemErrorText(ELOOP), false},
      {"lnk/../pipe.pdf", QStringLiteral("Not a regular file"), true},
      {"to-pipe.pdf", "Not a regular file: " + T + "/pipe.pdf", true},
  };
  for (const Way way : {kWriter, kSave, kPrint, kPrintDialog}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(kWayNames[way] + std::string(": ") + c.typed);
      const QString typed = QString::fromLatin1(c.typed);
      // Made anew each time, so that one replaced fails only its own case.
      for (const auto& [link, text] : {std::pair{"loop.pdf", "loop.pdf"}, {"to-pipe.pdf", "lnk/../pipe.pdf"}}) {
        QFile::remove(F + "/" + link);
        ASSERT_TRUE(QFile::link(text, F + "/" + link));
      }
      const QStringList inF = entries(F), inT = entries(T);
      const Identity pipe = identity(T + "/pipe.pdf", false);
      if (way == kWriter) {
        EXPECT_EQ(c.notRegular ? notRegularFileReason(F + "/" + typed) : unwritableReason(F + "/" + typed), c.why);
      }

      const std::vector<Message> seen = write(way, typed);

      const std::vector<Message> expected =
          way == kPrintDialog && !c.notRegular
              ? std::vector<Message>{notWritable(F + "/" + typed, c.why), stillInDialog(F + "/" + typed)}
              : std::vector<Message>{failure(way, typed, c.why)};
      EXPECT_EQ(seen, expected);
      EXPECT_EQ(entries(F), inF);
      EXPECT_EQ(entries(T), inT);
      EXPECT_EQ(entries(F + "/missing"), QStringList{});
      EXPECT_EQ(entries(F + "/plain"), QStringList{});
      EXPECT_EQ(readAll(F + "/pipe.pdf"), kOld);
      EXPECT_EQ(identity(T + "/pipe.pdf", false), pipe);
      EXPECT_EQ(linkText(F + "/loop.pdf"), "loop.pdf");
      EXPECT_EQ(linkText(F + "/to-pipe.pdf"), "lnk/../pipe.pdf");
    }
  }
}

}  // namespace
