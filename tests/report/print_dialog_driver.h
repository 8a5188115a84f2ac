#pragma once
// The output window's "Print" driven as the operator drives it: the real
// printer dialog gets a typed file path and OK, and every message box that
// follows is noted and answered. A step that hangs fails the run at once.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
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

// Runs `action`, answering the modal windows it opens from a zero-delay timer
// as the operator would: the real printer dialog, the first time, gets the
// PDF file `path` and OK (when it is still open after that, it is noted with
// its file field and cancelled); a message box is noted and answered
// `answer` when it offers it, else closed.
inline std::vector<Message> answeringAsOperator(const QString& path, const std::function<void()>& action,
                                                QMessageBox::StandardButton answer = QMessageBox::Yes) {
  std::vector<Message> seen;
  bool dialogAnswered = false;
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
    } else if (auto* other = qobject_cast<QDialog*>(modal)) {
      other->reject();
    }
  });
  poll.start();
  action();
  poll.stop();
  return seen;
}

inline Message printFailure(const QString& file, const QString& reason) {
  return {QStringLiteral("Print"), QStringLiteral("Printing failed: the report could not be printed to \"%1\".\n\n%2")
                                       .arg(QDir::toNativeSeparators(file), reason)};
}

// An output window holding a long report. "Print" gets the PDF file
// `pdfPath` from a chooser, as a program would set it, or typed into the
// real printer dialog; "Save" gets `savePath`.
class OutputWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    useChooser();
    Window4::setSavePathChooser([this](QWidget*, const QString&, const QString&) { return savePath; });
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

  // "Print" and the messages it shows; the real dialog's questions get `answer`.
  std::vector<Message> print(bool realDialog = false, QMessageBox::StandardButton answer = QMessageBox::Yes) {
    const HangGuard guard(kHangSeconds);
    if (!realDialog) return answeringAsOperator(pdfPath, [this] { window->PushButton1_Action(); }, answer);
    Window4::setPrinterChooser(nullptr);
    const auto seen = answeringAsOperator(pdfPath, [this] { window->PushButton1_Action(); }, answer);
    useChooser();
    return seen;
  }

  QTemporaryDir dir;
  QString pdfPath;
  QString savePath;
  Window4* window = nullptr;
};

}  // namespace printtest
