// The file dialogs the program opens list a folder by its files' names and
// metadata alone: no file is opened or read to list it, so a file whose read
// never ends (/proc/kmsg) or a slow network folder cannot hold the window.
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "print_dialog_driver.h"
#include "report/report_dialogs.h"
#include "report_test_support.h"
#include "tests/file_kinds.h"

using reporttest::writeFile;

namespace {

// Notes every file in a folder that is opened or read while it lives.
class OpenWatch {
 public:
  explicit OpenWatch(const QString& folder)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
        watching_(fd_ >= 0 && ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS) >= 0) {}
  ~OpenWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

  bool watching() const { return watching_; }

  // The files opened or read so far; the folder itself is left out, since
  // listing it opens it.
  QStringList touched() {
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && !(event->mask & IN_ISDIR) && !touched_.contains(event->name)) {
          touched_.append(QFile::decodeName(event->name));
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return touched_;
  }

 private:
  int fd_;
  bool watching_;
  QStringList touched_;
};

// Waits, in an event loop, until `model` has listed `folder`; then asks it
// for every entry's icon and type, as a view or a completer shows them.
// Returns each entry's name with its type.
QMap<QString, QString> listedBy(QFileSystemModel* model, QSignalSpy& loaded, const QString& folder) {
  QMap<QString, QString> types;
  while (!loaded.contains(QVariantList{folder})) {
    if (!loaded.wait(30000)) {
      ADD_FAILURE() << "the folder was not listed";
      return types;
    }
  }
  const QModelIndex parent = model->index(folder);
  for (int row = 0; row < model->rowCount(parent); ++row) {
    model->data(model->index(row, 0, parent), Qt::DecorationRole);
    types[model->fileName(model->index(row, 0, parent))] = model->type(model->index(row, 0, parent));
  }
  return types;
}

// A folder of files whose type only their contents tell, a FIFO and a folder.
class FileListing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    folder = QDir(dir.path()).canonicalPath();
    ASSERT_TRUE(writeFile(folder + "/notes", "plain words of a lab note\n"));
    ASSERT_TRUE(writeFile(folder + "/picture", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, '\0')));
    ASSERT_TRUE(writeFile(folder + "/old report.rtf", "{\\rtf1 old}"));
    ASSERT_TRUE(filetest::makeFifo(folder + "/pipe"));
    ASSERT_TRUE(QDir().mkpath(folder + "/sub"));
  }

  // Every entry was listed (the FIFO is not shown), each file with the type
  // its name gives.
  static void expectTypedByName(const QMap<QString, QString>& types) {
    EXPECT_EQ(types.keys(), (QStringList{"notes", "old report.rtf", "picture", "sub"}));
    // By their contents, one is an image and the other a text.
    EXPECT_EQ(types.value("picture").toStdString(), types.value("notes").toStdString());
  }

  QTemporaryDir dir;
  QString folder;
};

// The save dialog, browsed to the folder and with the folder typed into its
// file name, where its completer lists it.
TEST_F(FileListing, TheSaveDialogOpensNoFileToListIt) {
  const QString filter = QStringLiteral("application/rtf (*.rtf)");
  OpenWatch watch(folder);
  ASSERT_TRUE(watch.watching());
  QMap<QString, QString> types;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    // Qt's own dialog, whatever the desktop: only it lists through the program.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog->nameFilters(), QStringList{filter});
    EXPECT_EQ(dialog->directory().absolutePath(), QDir::currentPath());
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), "Untitled.rtf");

    auto* model = dialog->findChild<QFileSystemModel*>();
    ASSERT_TRUE(model);
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    name->clear();
    QTest::keyClicks(name, folder + "/");
    types = listedBy(model, loaded, folder);
    dialog->reject();
  });
  EXPECT_EQ(orvane::showSaveDialog(nullptr, filter, "Untitled.rtf"), QString());
  // The filter shows folders and RTF files only.
  EXPECT_EQ(types.keys(), (QStringList{"old report.rtf", "sub"}));
  EXPECT_EQ(watch.touched(), QStringList{});
}

// The printer dialog's file field completes a typed folder, and its "..."
// button opens a file dialog there whose choice lands in the field.
TEST_F(FileListing, ThePrinterDialogsFileChoiceOpensNoFileToListIt) {
  OpenWatch watch(folder);
  ASSERT_TRUE(watch.watching());
  QMap<QString, QString> completed, browsed;
  QString chosen;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    ASSERT_TRUE(fileName && fileName->completer());
    auto* model = qobject_cast<QFileSystemModel*>(fileName->completer()->model());
    ASSERT_TRUE(model);
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    // The completer follows what is typed into the field while it has the focus.
    QApplication::setActiveWindow(dialog);
    fileName->setFocus();
    fileName->clear();
    QTest::keyClicks(fileName, folder + "/");
    // The completer reaches the folder a level per listing; its model is
    // asked for the folder at once.
    model->fetchMore(model->index(folder));
    completed = listedBy(model, loaded, folder);

    // The file dialog opens where the field points; it is then taken to the
    // folder, and the name in the field kept.
    fileName->setText(folder + "/sub/chosen.pdf");
    QTimer::singleShot(0, [&] {
      auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!files) {
        ADD_FAILURE() << "no file dialog";
        return;
      }
      EXPECT_TRUE(files->testOption(QFileDialog::DontUseNativeDialog));
      // Replacing a file is asked about once, on OK in the printer dialog.
      EXPECT_TRUE(files->testOption(QFileDialog::DontConfirmOverwrite));
      EXPECT_EQ(files->directory().absolutePath(), folder + "/sub");
      auto* filesModel = files->findChild<QFileSystemModel*>();
      ASSERT_TRUE(filesModel);
      QSignalSpy filesLoaded(filesModel, &QFileSystemModel::directoryLoaded);
      files->setDirectory(folder);
      browsed = listedBy(filesModel, filesLoaded, folder);
      static_cast<QDialog*>(files)->accept();  // its Save button
    });
    dialog->findChild<QToolButton*>(QStringLiteral("fileBrowser"))->click();
    chosen = fileName->text();
    dialog->reject();
  });
  QPrinter printer;
  EXPECT_FALSE(orvane::showPrinterDialog(printer));
  EXPECT_EQ(chosen, folder + "/chosen.pdf");
  expectTypedByName(completed);
  expectTypedByName(browsed);
  EXPECT_EQ(watch.touched(), QStringList{});
}

}  // namespace
