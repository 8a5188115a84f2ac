// "Print" and "Save" when the file cannot be written: the operator is told,
// never left believing the report is on paper or on disk, the old file stays
// as it was, and nothing in the file's place can hold the program up.
#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "app/regular_file.h"
#include "report/window4.h"
#include "report_test_support.h"
#include "tests/file_kinds.h"
#include "tests/full_folder.h"

using reporttest::answeringModals;
using reporttest::ModalSeen;
using reporttest::readAll;
using reporttest::writeFile;
using namespace filetest;

namespace {

// Enough lines for three pages, so the PDF is larger than any write that
// slips through before the disk is full.
QString longReport() {
  QStringList lines;
  for (int i = 1; i <= 140; ++i) lines << QString("%1  049.75  1.0   045.50  054.25").arg(i, 3, 10, QChar('0'));
  return lines.join('\r') + '\r';
}

bool isWholePdf(const QByteArray& bytes) { return bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF"); }

// Fails the test run at once, saying why, if a step does not come back: a
// FIFO opened for writing waits for a reader for ever, and so would the test.
class HangGuard {
 public:
  explicit HangGuard(unsigned seconds) {
    struct sigaction act {};
    act.sa_handler = [](int) {
      static const char kWhy[] = "\nFAILED: printing did not come back; it waits on the FIFO or device chosen\n";
      (void)!::write(STDERR_FILENO, kWhy, sizeof kWhy - 1);
      ::_exit(3);
    };
    ::sigaction(SIGALRM, &act, &saved_);
    ::alarm(seconds);
  }
  ~HangGuard() {
    ::alarm(0);
    ::sigaction(SIGALRM, &saved_, nullptr);
  }
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;

 private:
  struct sigaction saved_ {};
};

// Far more than a print takes on a loaded machine; only a hang reaches it.
constexpr unsigned kHangSeconds = 60;

struct Message {
  QString title;
  QString text;
  bool operator==(const Message&) const = default;
};

void PrintTo(const Message& m, std::ostream* os) {
  *os << "[" << m.title.toStdString() << "] " << m.text.toStdString();
}

// Runs `action`, answering the modal windows it opens from a zero-delay timer
// as the operator would: the real printer dialog, the first time, gets the
// PDF file `path` and OK (a second showing is cancelled); a message box is
// noted and answered "Yes" when it asks, else closed.
std::vector<Message> answeringAsOperator(const QString& path, const std::function<void()>& action) {
  std::vector<Message> seen;
  bool dialogAnswered = false;
  QTimer poll;
  poll.setInterval(0);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      seen.push_back({box->windowTitle(), box->text()});
      if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
        yes->click();
      } else {
        box->reject();
      }
    } else if (auto* dialog = qobject_cast<QPrintDialog*>(modal)) {
      if (std::exchange(dialogAnswered, true)) {
        dialog->reject();
        return;
      }
      auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
      auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
      auto* buttons = dialog->findChild<QDialogButtonBox*>();
      const int toFile = printers ? printers->findText(QStringLiteral("Print to File (PDF)")) : -1;
      if (!fileName || !buttons || toFile < 0) {
        ADD_FAILURE() << "the printer dialog has no file choice where this test looks for it";
        dialog->reject();
        return;
      }
      printers->setCurrentIndex(toFile);
      fileName->setText(path);
      // Pressed from its own timer: a question Qt's dialog asks then opens
      // its own event loop, in which this poll must run again to answer it.
      QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
      QTimer::singleShot(0, ok, [ok] { ok->click(); });
    } else if (auto* other = qobject_cast<QDialog*>(modal)) {
      other->reject();
    }
  });
  poll.start();
  action();
  poll.stop();
  return seen;
}

Message printFailure(const QString& file, const QString& reason) {
  return {QStringLiteral("Print"), QStringLiteral("Printing failed: the report could not be printed to \"%1\".\n\n%2")
                                       .arg(QDir::toNativeSeparators(file), reason)};
}

class OutputFailures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    useChooser();
    Window4::setSavePathChooser([this](QWidget*, const QString&, const QString&) { return savePath; });
    window = Window4::instance();
    window->EditField1()->setPlainText(longReport());
  }
  void TearDown() override {
    if (Window4* w = Window4::existing()) w->PushButton3_Action();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Window4::setPrinterChooser(nullptr);
    Window4::setSavePathChooser(nullptr);
  }

  // The PDF file is chosen without a dialog, as a program would set it.
  void useChooser() {
    Window4::setPrinterChooser([this](QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(pdfPath);
      return true;
    });
  }

  // "Print", the messages it shows, with the PDF file `pdfPath` given by
  // the chooser or typed into the real printer dialog.
  std::vector<Message> print(bool realDialog = false) {
    const HangGuard guard(kHangSeconds);
    if (!realDialog) return answeringAsOperator(pdfPath, [this] { window->PushButton1_Action(); });
    Window4::setPrinterChooser(nullptr);
    const auto seen = answeringAsOperator(pdfPath, [this] { window->PushButton1_Action(); });
    useChooser();
    return seen;
  }

  QTemporaryDir dir;
  QString pdfPath;
  QString savePath;
  Window4* window = nullptr;
};

TEST_F(OutputFailures, APrintThatDidNotReachItsFileSaysPrintingFailed) {
  const QString text = window->EditField1()->toPlainText();
  // A print that worked says nothing and leaves a whole PDF.
  pdfPath = dir.filePath("report.pdf");
  EXPECT_EQ(print(), std::vector<Message>{});
  EXPECT_TRUE(isWholePdf(readAll(pdfPath)));

  pdfPath = dir.filePath("missing/report.pdf");
  EXPECT_EQ(print(), std::vector<Message>{printFailure(pdfPath, "No such file or directory")});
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
  window->EditField1()->setPlainText(longReport() + "a line more\r");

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
// a FIFO for writing waits for a reader, and a device would take the PDF.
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

      EXPECT_EQ(seen, std::vector<Message>{printFailure(pdfPath, refusal(target, c.throughLink))});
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
  const QString reason = QStringLiteral("Device or resource busy");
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
