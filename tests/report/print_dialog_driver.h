#pragma once
// The output window's "Print" driven as the operator drives it: the real
// printer dialog gets a typed file path and OK, and every message box that
// follows is noted and answered. A step that hangs fails the run at once.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <signal.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "report/window4.h"
#include "report_test_support.h"

namespace printtest {

inline bool isWholePdf(const QByteArray& bytes) {
  return bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF");
}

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
inline constexpr unsigned kHangSeconds = 60;

// A message box the operator saw: its title and its text, with its
// informative text after an empty line when it has one.
struct Message {
  QString title;
  QString text;
  bool operator==(const Message&) const = default;
};

inline void PrintTo(const Message& m, std::ostream* os) {
  *os << "[" << m.title.toStdString() << "] " << m.text.toStdString();
}

// Noted when the printer dialog is still open after OK, with its file field.
inline Message stillInDialog(const QString& field) { return {QStringLiteral("<printer dialog>"), field}; }
// Likewise for the save dialog, with its file name.
inline Message stillInSaveDialog(const QString& field) { return {QStringLiteral("<save dialog>"), field}; }

// Runs `action`, answering the modal windows it opens from a zero-delay timer
// as the operator would: the real printer dialog, the first time, gets the
// PDF file `path` and OK (when it is still open after that, it is noted with
// its file field and cancelled); the real save dialog gets `path` typed and
// Save, alike; a message box is noted and answered `answer` when it offers
// it, else closed.
inline std::vector<Message> answeringAsOperator(const QString& path, const std::function<void()>& action,
                                                QMessageBox::StandardButton answer = QMessageBox::Yes) {
  std::vector<Message> seen;
  bool dialogAnswered = false;
  // The save dialog is noted as still open only once Save has been pressed.
  enum { kSaveNotTyped, kSaveTyped, kSavePressed } saveStep = kSaveNotTyped;
  QTimer poll;
  poll.setInterval(0);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      const QString more = box->informativeText();
      seen.push_back({box->windowTitle(), more.isEmpty() ? box->text() : box->text() + "\n\n" + more});
      if (QAbstractButton* button = box->button(answer)) {
        button->click();
      } else {
        box->reject();
      }
    } else if (auto* dialog = qobject_cast<QPrintDialog*>(modal)) {
      auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
      if (std::exchange(dialogAnswered, true)) {
        seen.push_back(stillInDialog(fileName ? fileName->text() : QString()));
        dialog->reject();
        return;
      }
      auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
      auto* buttons = dialog->findChild<QDialogButtonBox*>();
      const int toFile = printers ? printers->findText(QStringLiteral("Print to File (PDF)")) : -1;
      if (!fileName || !buttons || toFile < 0) {
        ADD_FAILURE() << "the printer dialog has no file choice where this test looks for it";
        dialog->reject();
        return;
      }
      printers->setCurrentIndex(toFile);
      fileName->setText(path);
      // Pressed from its own timer: a question the dialog asks then opens
      // its own event loop, in which this poll must run again to answer it.
      QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
      QTimer::singleShot(0, ok, [ok] { ok->click(); });
    } else if (auto* files = qobject_cast<QFileDialog*>(modal); files && files->acceptMode() == QFileDialog::AcceptSave) {
      auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      auto* buttons = files->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
      QPushButton* save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
      if (saveStep == kSavePressed) {
        seen.push_back(stillInSaveDialog(name ? name->text() : QString()));
        files->reject();
      } else if (saveStep == kSaveNotTyped) {
        if (!name || !save) {
          ADD_FAILURE() << "the save dialog has no file name or Save button where this test looks for it";
          files->reject();
          return;
        }
        name->setText(path);
        saveStep = kSaveTyped;
        // As in the printer dialog: the question Save may ask runs its own loop.
        QTimer::singleShot(0, save, [save, &saveStep] {
          saveStep = kSavePressed;
          save->click();
        });
      }
    } else if (auto* other = qobject_cast<QDialog*>(modal)) {
      other->reject();
    }
  });
  poll.start();
  action();
  poll.stop();
  return seen;
}

// The printer dialog's question before it replaces a file, and its refusal of
// a file that cannot be written.
inline Message question(const QString& path) {
  return {QStringLiteral("Print"), path + QStringLiteral(" already exists.\nDo you want to overwrite it?")};
}
inline Message notWritable(const QString& path, const QString& why) {
  return {QStringLiteral("Print"),
          QStringLiteral("File %1 is not writable.\nPlease choose a different file name.\n\n%2").arg(path, why)};
}

inline Message printFailure(const QString& file, const QString& reason) {
  return {QStringLiteral("Print"), QStringLiteral("Printing failed: the report could not be printed to \"%1\".\n\n%2")
                                       .arg(QDir::toNativeSeparators(file), reason)};
}

// An output window holding a long report. "Print" gets the PDF file
// `pdfPath` from a chooser, as a program would set it, or typed into the
// real printer dialog; "Save" gets `savePath` likewise.
class OutputWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    useChooser();
    useSaveChooser();
    window = Window4::instance();
    window->EditField1()->setPlainText(reporttest::longReport());
  }
  void TearDown() override {
    if (Window4* w = Window4::existing()) w->PushButton3_Action();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Window4::setPrinterChooser(nullptr);
    Window4::setSavePathChooser(nullptr);
  }

  void useChooser() {
    Window4::setPrinterChooser([this](QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(pdfPath);
      return true;
    });
  }

  void useSaveChooser() {
    Window4::setSavePathChooser([this](QWidget*, const QString&, const QString&) { return savePath; });
  }

  // "Print" and the messages it shows; the real dialog's questions get `answer`.
  std::vector<Message> print(bool realDialog = false, QMessageBox::StandardButton answer = QMessageBox::Yes) {
    return press([this] { window->PushButton1_Action(); }, pdfPath, realDialog, answer);
  }

  // "Save" and the messages it shows, likewise.
  std::vector<Message> save(bool realDialog = false, QMessageBox::StandardButton answer = QMessageBox::Yes) {
    return press([this] { window->PushButton2_Action(); }, savePath, realDialog, answer);
  }

  QTemporaryDir dir;
  QString pdfPath;
  QString savePath;
  Window4* window = nullptr;

 private:
  std::vector<Message> press(const std::function<void()>& button, const QString& path, bool realDialog,
                             QMessageBox::StandardButton answer) {
    const HangGuard guard(kHangSeconds);
    if (realDialog) {
      Window4::setPrinterChooser(nullptr);
      Window4::setSavePathChooser(nullptr);
    }
    const auto seen = answeringAsOperator(path, button, answer);
    useChooser();
    useSaveChooser();
    return seen;
  }
};

}  // namespace printtest
