#pragma once
// A folder no file can be written in, for tests of what a write or a check
// makes of it.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cerrno>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/system_error.h"

namespace filetest {

// A folder made read-only for as long as this lives: bind-mounted read-only
// onto itself as root (for whom every mode bit allows writing), else by its
// mode. Why writing there fails is in `reason`.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const QString& path) : path_(QFile::encodeName(path)) {
    if (geteuid() == 0) {
      mounted_ = ::mount(path_.constData(), path_.constData(), nullptr, MS_BIND, nullptr) == 0;
      if (mounted_ && ::mount(nullptr, path_.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0) {
        reason = errortest::systemErrorText(EROFS);
      }
    } else if (::chmod(path_.constData(), 0555) == 0) {
      chmoded_ = true;
      reason = errortest::systemErrorText(EACCES);
    }
  }
  ~ReadOnlyFolder() {
    if (mounted_) ::umount2(path_.constData(), MNT_DETACH);
    if (chmoded_) ::chmod(path_.constData(), 0755);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  QString reason;  // empty when the folder could not be made read-only

 private:
  QByteArray path_;
  bool mounted_ = false, chmoded_ = false;
};

}  // namespace filetest
