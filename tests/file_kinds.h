#pragma once
// Things that may stand where a file is to be written, and how a test tells
// that one was left exactly as it was.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <ostream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace filetest {

// Everything in `folder`, hidden and special files included.
inline QStringList entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The text a symbolic link holds; empty when `path` is no link.
inline QString linkText(const QString& path) {
  char text[4096];
  const ssize_t n = ::readlink(QFile::encodeName(path).constData(), text, sizeof text);
  return n < 0 ? QString() : QFile::decodeName(QByteArray(text, n));
}

// What identifies a file system object: a rename over it or a write into it
// changes one of these.
struct Identity {
  mode_t mode = 0;
  ino_t inode = 0;
  dev_t rdev = 0;
  off_t size = 0;
  timespec modified{};
  bool operator==(const Identity& o) const {
    return mode == o.mode && inode == o.inode && rdev == o.rdev && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
  }
};

inline void PrintTo(const Identity& id, std::ostream* os) {
  *os << "mode " << std::oct << id.mode << std::dec << ", inode " << id.inode << ", device " << major(id.rdev)
      << ":" << minor(id.rdev) << ", " << id.size << " bytes";
}

inline Identity identity(const QString& path, bool followLinks) {
  struct stat st {};
  const QByteArray name = QFile::encodeName(path);
  if ((followLinks ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0) return {};
  return {st.st_mode, st.st_ino, st.st_rdev, S_ISREG(st.st_mode) ? st.st_size : 0, st.st_mtim};
}

// A kind of thing that is not a regular file, made at a path; as root every
// kind can be made. Through a link, the path given to the code under test is
// a link to it.
struct NotRegular {
  const char* what;
  bool (*make)(const QString& path);
  bool throughLink;
};

inline bool makeFifo(const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }
inline bool makeFolder(const QString& p) { return QDir().mkpath(p); }
// A node of the same device as /dev/zero, so the real one is never at risk.
inline bool makeZeroDevice(const QString& p) {
  return ::mknod(QFile::encodeName(p).constData(), S_IFCHR | 0666, makedev(1, 5)) == 0;
}

inline constexpr NotRegular kNotRegular[] = {
    {"a FIFO", makeFifo, false},
    {"a folder", makeFolder, false},
    {"a link to a FIFO", makeFifo, true},
    {"a link to a folder", makeFolder, true},
    {"a link to a device", makeZeroDevice, true},
};

// Why the checked writer refuses what stands at `target`.
inline QString refusal(const QString& target, bool throughLink) {
  return throughLink ? "Not a regular file: " + QFileInfo(target).canonicalFilePath()
                     : QStringLiteral("Not a regular file");
}

}  // namespace filetest
