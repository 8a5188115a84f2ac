// "Print" and "Save" when the file cannot be written: the operator is told,
// never left believing the report is on paper or on disk.
#include <QDir>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "report/window4.h"
#include "report_test_support.h"
#include "tests/full_folder.h"

using reporttest::answeringModals;
using reporttest::ModalSeen;
using reporttest::readAll;

namespace {

// Enough lines for three pages, so the PDF is larger than any write that
// slips through before the disk is full.
QString longReport() {
  QStringList lines;
  for (int i = 1; i <= 140; ++i) lines << QString("%1  049.75  1.0   045.50  054.25").arg(i, 3, 10, QChar('0'));
  return lines.join('\r') + '\r';
}

class OutputFailures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    Window4::setPrinterChooser([this](QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(pdfPath);
      return true;
    });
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

  ModalSeen print() {
    return answeringModals([this] { window->PushButton1_Action(); });
  }

  static std::string printFailure(const QString& file, const char* reason) {
    return QStringLiteral("Printing failed: the report could not be printed to \"%1\".\n\n%2")
        .arg(QDir::toNativeSeparators(file), reason)
        .toStdString();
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
  EXPECT_FALSE(print().shown);
  EXPECT_TRUE(readAll(pdfPath).trimmed().endsWith("%%EOF"));

  pdfPath = dir.filePath("missing/report.pdf");
  EXPECT_EQ(print().text.toStdString(), printFailure(pdfPath, "The file could not be created."));

  fulltest::FullFolder full;
  ASSERT_TRUE(full.isValid());
  pdfPath = full.filePath("report.pdf");
  ModalSeen seen;
  ASSERT_TRUE(full.whileFull([&] { seen = print(); }));
  EXPECT_EQ(seen.text.toStdString(), printFailure(pdfPath, "The file was not written completely."));
  EXPECT_TRUE(window->EditField1()->toPlainText() == text);
  EXPECT_EQ(Window4::existing(), window);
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

}  // namespace
