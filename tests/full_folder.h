#pragma once
// A folder in which no file can be written in full, for tests of what a write
// does on a full disk. As root it is a small tmpfs mounted over a temporary
// folder and filled to the last byte, so writes fail with "No space left on
// device". Where mounting is not allowed, a file-size limit stands in for the
// full disk while the action runs ("File too large"). Either way the test
// bites; the folder is unmounted whatever path the test takes.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <functional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include "tests/system_error.h"

namespace fulltest {

class FullFolder {
 public:
  FullFolder() {
    if (!dir_.isValid()) return;
    mounted_ = geteuid() == 0 &&
               ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                       "size=64k,mode=0700") == 0;
  }
  ~FullFolder() {
    if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
  }
  FullFolder(const FullFolder&) = delete;
  FullFolder& operator=(const FullFolder&) = delete;

  bool isValid() const { return dir_.isValid(); }
  QString path() const { return dir_.path(); }
  QString filePath(const QString& name) const { return dir_.filePath(name); }
  bool mounted() const { return mounted_; }

  // Why a write in the folder fails while it is full.
  QString reason() const {
    return errortest::systemErrorText(mounted_ ? ENOSPC : EFBIG);
  }

  // Runs `action` while no file in the folder can grow: the tmpfs is filled
  // first (files made before stay as they are), or a file-size limit of a
  // few bytes holds until the action returns. Returns false when the folder
  // could not be filled.
  bool whileFull(const std::function<void()>& action) {
    if (mounted_) {
      if (!fill()) return false;
      action();
      return true;
    }
    // A write past the limit fails with EFBIG instead of killing the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 16;
    const bool limited = setrlimit(RLIMIT_FSIZE, &small) == 0;
    if (limited) action();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    return limited;
  }

 private:
  // Writes a filler file until the file system has not one byte left.
  bool fill() {
    QFile filler(dir_.filePath(QStringLiteral(".filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    // 64 KiB in pages of 4 KiB: the loops stop at the mount's size.
    const QByteArray block(4096, 'x');
    for (int i = 0; i < 64 && filler.write(block) == block.size(); ++i) {
    }
    for (int i = 0; i < 4096 && filler.write("x", 1) == 1; ++i) {
    }
    return filler.write("x", 1) != 1;
  }

  QTemporaryDir dir_;
  bool mounted_ = false;
};

}  // namespace fulltest
