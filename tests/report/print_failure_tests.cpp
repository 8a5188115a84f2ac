// "Print" and "Save" when the file cannot be written: the operator is told,
// never left believing the report is on paper or on disk, the old file stays
// as it was, and nothing in the file's place can hold the program up.
#include <QDir>
#include <cerrno>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/regular_file.h"
#include "print_dialog_driver.h"
#include "report/window4.h"
#include "report_test_support.h"
#include "tests/file_kinds.h"
#include "tests/system_error.h"
#include "tests/full_folder.h"

using reporttest::answeringModals;
using reporttest::ModalSeen;
using reporttest::readAll;
using reporttest::writeFile;
using errortest::systemErrorText;
using namespace filetest;
using namespace printtest;

namespace {

using OutputFailures = OutputWindowTest;

TEST_F(OutputFailures, APrintThatDidNotReachItsFileSaysPrintingFailed) {
  const QString text = window->EditField1()->toPlainText();
  // A print that worked says nothing and leaves a whole PDF.
  pdfPath = dir.filePath("report.pdf");
  EXPECT_EQ(print(), std::vector<Message>{});
  EXPECT_TRUE(isWholePdf(readAll(pdfPath)));

  pdfPath = dir.filePath("missing/report.pdf");
  EXPECT_EQ(print(), std::vector<Message>{printFailure(pdfPath, systemErrorText(ENOENT))});
  EXPECT_EQ(window->EditField1()->toPlainText(), text);
  EXPECT_EQ(Window4::existing(), window);
}

// On a full disk neither a new PDF nor one printed over an old PDF is left
// cut short: the old one stays byte for byte and the operator learns why.
TEST_F(OutputFailures, PrintingOnAFullDiskKeepsTheOldPdfAndSaysWhy) {
  fulltest::FullFolder full;
  ASSERT_TRUE(full.isValid());
  pdfPath = full.filePath("old.pdf");
  ASSERT_EQ(print(), std::vector<Message>{});
  const QByteArray oldPdf = readAll(pdfPath);
  ASSERT_TRUE(isWholePdf(oldPdf));
  window->EditField1()->setPlainText(reporttest::longReport() + "a line more\r");

  const struct {
    const char* name;
    QByteArray before;  // empty: no file there
  } cases[] = {{"new.pdf", ""}, {"old.pdf", oldPdf}};
  std::vector<std::vector<Message>> seen;
  QStringList before;
  ASSERT_TRUE(full.whileFull([&] {
    before = entries(full.path());
    for (const auto& c : cases) {
      pdfPath = full.filePath(c.name);
      seen.push_back(print());
    }
  }));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const QString path = full.filePath(cases[i].name);
    EXPECT_EQ(seen[i], std::vector<Message>{printFailure(path, full.reason())});
    EXPECT_EQ(QFileInfo::exists(path), !cases[i].before.isEmpty());
    if (!cases[i].before.isEmpty()) {
      EXPECT_EQ(readAll(path), cases[i].before);
    }
  }
  EXPECT_EQ(entries(full.path()), before);  // no temporary copy left behind
}

// Whatever is not a regular file is refused before it is opened, also behind
// a link, whether typed into the printer dialog or set by a program: opening
// a FIFO for writing waits for a reader, and a device would take the PDF. A
// folder typed into the dialog is named there and the dialog stays open.
TEST_F(OutputFailures, PrintingOverWhatIsNotARegularFileIsRefusedUnopened) {
  const QString scratch = dir.filePath("scratch");
  ASSERT_TRUE(QDir().mkpath(scratch));
  int made = 0;
  for (const bool realDialog : {true, false}) {
    for (const NotRegular& c : kNotRegular) {
      SCOPED_TRACE(std::string(c.what) + (realDialog ? ", typed into the printer dialog" : ", set by a program"));
      const QString target = QDir(scratch).filePath(QString::number(made++));
      if (!c.make(target)) {
        ASSERT_NE(geteuid(), 0u) << "root can make every kind of file";
        continue;
      }
      pdfPath = c.throughLink ? target + ".pdf" : target;
      if (c.throughLink) {
        ASSERT_TRUE(QFile::link(target, pdfPath));
      }
      const Identity link = identity(pdfPath, false);
      const Identity end = identity(target, true);
      const QStringList before = entries(scratch);

      const std::vector<Message> seen = print(realDialog);

      const std::vector<Message> expected =
          realDialog && c.make == makeFolder
              ? std::vector<Message>{{"Print", pdfPath + " is a directory.\nPlease choose a different file name."},
                                     stillInDialog(pdfPath)}
              : std::vector<Message>{printFailure(pdfPath, refusal(target, c.throughLink))};
      EXPECT_EQ(seen, expected);
      EXPECT_EQ(identity(pdfPath, false), link);
      EXPECT_EQ(identity(target, true), end);
      EXPECT_EQ(entries(scratch), before);
    }
  }
}

// The printer dialog still does its own checks of a regular file: a new one
// is printed at once, an old one only once the operator agrees to replace it.
TEST_F(OutputFailures, TheRealPrinterDialogStillPrintsToARegularFile) {
  const QString oldPath = dir.filePath("old.pdf");
  ASSERT_TRUE(writeFile(oldPath, "old bytes"));
  const struct {
    QString path;
    bool asked;  // whether Qt's dialog asks before replacing it
  } cases[] = {{dir.filePath("new.pdf"), false}, {oldPath, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    pdfPath = c.path;
    const std::vector<Message> seen = print(true);
    ASSERT_EQ(seen.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_TRUE(seen[0].text.contains("already exists")) << seen[0].text.toStdString();
    }
    EXPECT_TRUE(isWholePdf(readAll(c.path)));
  }
  EXPECT_EQ(entries(dir.path()), (QStringList{"new.pdf", "old.pdf"}));
}

// A FIFO chosen in the save dialog is not replaced by a plain file.
TEST_F(OutputFailures, SavingOverAFifoIsRefused) {
  savePath = dir.filePath("pipe.rtf");
  ASSERT_EQ(::mkfifo(QFile::encodeName(savePath).constData(), 0600), 0);
  const ModalSeen seen = answeringModals([this] { window->PushButton2_Action(); });
  EXPECT_EQ(seen.text.toStdString(), QStringLiteral("The report could not be saved to \"%1\".\n\nNot a regular file")
                                         .arg(QDir::toNativeSeparators(savePath))
                                         .toStdString());
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(savePath).constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
            QStringList{"pipe.rtf"});
}

// Another file bind-mounted onto `target` for as long as it lives: every write
// succeeds, but a rename onto a mount point fails ("Device or resource busy").
class BoundFile {
 public:
  BoundFile(const QString& cover, const QString& target) : target_(QFile::encodeName(target)) {
    bound_ = geteuid() == 0 && ::mount(QFile::encodeName(cover).constData(), target_.constData(), nullptr,
                                       MS_BIND, nullptr) == 0;
  }
  ~BoundFile() {
    if (bound_) ::umount2(target_.constData(), MNT_DETACH);
  }
  BoundFile(const BoundFile&) = delete;
  BoundFile& operator=(const BoundFile&) = delete;
  bool bound() const { return bound_; }

 private:
  QByteArray target_;
  bool bound_ = false;
};

// Only the last step, putting the written copy in place, fails: the writer
// must see that too, keep the file and say why.
TEST_F(OutputFailures, WhenOnlyTheFinalRenameFailsTheFileStaysAndTheOperatorIsTold) {
  const QByteArray kOld = "the old file", kCover = "the file bound over it";
  const QString reason = systemErrorText(EBUSY);
  const auto saveFailure = [](const QString& path, const QString& why) {
    return Message{QStringLiteral("Save"), QStringLiteral("The report could not be saved to \"%1\".\n\n%2")
                                               .arg(QDir::toNativeSeparators(path), why)};
  };
  const QString folder = dir.filePath("bound");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString cover = dir.filePath("cover");
  ASSERT_TRUE(writeFile(cover, kCover));
  for (const char* name : {"writer.rtf", "saved.rtf", "printed.pdf"}) {
    SCOPED_TRACE(name);
    const QString path = QDir(folder).filePath(name);
    ASSERT_TRUE(writeFile(path, kOld));
    std::vector<Message> seen, expected;
    {
      const BoundFile bind(cover, path);
      if (!bind.bound()) GTEST_SKIP() << "needs root and a bind mount";
      const QByteArray bytes = "new report";
      if (QByteArray(name) == "writer.rtf") {
        QString error;
        EXPECT_FALSE(writeRegularFile(path, bytes, &error));
        EXPECT_EQ(error, reason);
      } else if (QByteArray(name) == "saved.rtf") {
        savePath = path;
        window->EditField1()->setPlainText(bytes);
        seen = answeringAsOperator({}, [this] { window->PushButton2_Action(); });
        expected = {saveFailure(path, reason)};
      } else {
        pdfPath = path;
        seen = print();
        expected = {printFailure(path, reason)};
      }
      EXPECT_EQ(seen, expected);
      EXPECT_EQ(readAll(path), kCover);
    }
    EXPECT_EQ(readAll(path), kOld);
    EXPECT_EQ(readAll(cover), kCover);
  }
  EXPECT_EQ(entries(folder), (QStringList{"printed.pdf", "saved.rtf", "writer.rtf"}));  // no copy left
}

}  // namespace
