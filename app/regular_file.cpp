#include "app/regular_file.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QMessageBox>
#include <QSaveFile>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes) {
  if (path.isEmpty() || maxBytes < 0) return std::nullopt;
  // O_NONBLOCK makes opening a FIFO return at once instead of waiting for a
  // writer; the type is then judged on the opened file itself, not its name.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  QByteArray bytes;
  bytes.resize(static_cast<qsizetype>(qMin<qint64>(maxBytes, st.st_size)));
  qsizetype done = 0;
  for (;;) {
    if (done == bytes.size()) {
      // The file may have grown since fstat: take more, up to the limit.
      if (done >= maxBytes) break;
      bytes.resize(static_cast<qsizetype>(qMin<qint64>(maxBytes, done + 65536)));
    }
    const ssize_t n = ::read(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    done += n;
  }
  ::close(fd);
  bytes.truncate(done);
  return bytes;
}

namespace {

// The kernel's own limit on the links one lookup follows.
constexpr int kMaxLinks = 40;

// The file the system opens or creates at `path`, found as the system finds
// it: the folder resolved to the physical one (so "lnk/.." is the folder that
// holds lnk's target, not the folder that holds lnk), then the links at the
// end followed, each relative to the folder it stands in, also when their end
// does not exist yet. The result is absolute, with no link and no "." or
// ".." in it. Cleaning the path as text, as QSaveFile and QFileInfo do, may
// name another folder, on another file system, or another file. Returns 0, or
// the error the system meets on the way (a missing folder, a link loop).
int resolveFile(const QString& path, QByteArray* file) {
  QByteArray at = QFile::encodeName(path);
  if (at.isEmpty()) return ENOENT;
  for (int links = 0;; ++links) {
    const qsizetype slash = at.lastIndexOf('/');
    const QByteArray name = at.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..") {
      // A folder, never created by a write: the whole of it is resolved.
      char* real = ::realpath(at.constData(), nullptr);
      if (!real) return errno;
      *file = real;
      ::free(real);
      return 0;
    }
    char* real = ::realpath(slash < 0 ? "." : slash == 0 ? "/" : at.left(slash).constData(), nullptr);
    if (!real) return errno;
    const QByteArray folder = real;
    ::free(real);
    *file = (folder == "/" ? folder : folder + '/') + name;
    struct stat st {};
    if (::lstat(file->constData(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(st.st_mode)) return 0;
    if (links == kMaxLinks) return ELOOP;
    QByteArray target(qMax<qsizetype>(st.st_size, 255) + 1, Qt::Uninitialized);
    for (;;) {
      const ssize_t n = ::readlink(file->constData(), target.data(), static_cast<size_t>(target.size()));
      if (n < 0) return errno;
      if (n < target.size()) {
        target.truncate(n);
        break;
      }
      target.resize(target.size() * 2);
    }
    if (target.isEmpty()) return ENOENT;
    at = target.startsWith('/') ? target : folder + '/' + target;
  }
}

// notRegularFileReason for `path`, whose file resolveFile found at `file`.
QString notRegularReason(const QString& path, const QByteArray& file) {
  struct stat st {};
  if (::stat(file.constData(), &st) != 0 || S_ISREG(st.st_mode)) return {};
  return QFileInfo(path).isSymLink()
             ? QStringLiteral("Not a regular file: %1").arg(QDir::toNativeSeparators(QFile::decodeName(file)))
             : QStringLiteral("Not a regular file");
}

}  // namespace

QString notRegularFileReason(const QString& path) {
  // What cannot be looked up is no reason to refuse here: the write says why.
  QByteArray file;
  return resolveFile(path, &file) == 0 ? notRegularReason(path, file) : QString();
}

QString writtenFile(const QString& path) {
  QByteArray file;
  return resolveFile(path, &file) == 0 ? QFile::decodeName(file) : path;
}

QString unwritableReason(const QString& path) {
  // In Qt's words for the error, as a failed write reports it, so one error
  // reads alike whichever check meets it.
  QByteArray file;
  if (const int error = resolveFile(path, &file); error != 0) return qt_error_string(error);
  // QSaveFile writes a copy beside the file it replaces, then renames it.
  const QByteArray folder = file.left(qMax<qsizetype>(1, file.lastIndexOf('/')));
  if (::access(folder.constData(), W_OK | X_OK) != 0) return qt_error_string(errno);
  if (::access(file.constData(), W_OK) != 0 && errno != ENOENT) return qt_error_string(errno);
  return {};
}

bool writeRegularFile(const QString& path, const QByteArray& bytes, QString* error) {
  // QSaveFile is handed the file itself: it would follow the links by
  // cleaning their text, and make its copy in the folder that cleaning the
  // path names, from which the rename may not reach the file.
  QByteArray resolved;
  const int unresolved = resolveFile(path, &resolved);
  QSaveFile file(QFile::decodeName(resolved));
  const auto fail = [&](const QString& reason) {
    if (error) *error = reason;
    // A cancelled file throws its temporary copy away; the old file stays.
    file.cancelWriting();
    return false;
  };
  // A link loop is not replaced by a file, nor a file made where the folder is missing.
  if (unresolved != 0) return fail(qt_error_string(unresolved));
  // QSaveFile renames its copy over whatever is there, be it a FIFO or a
  // device node; only a regular file may be replaced.
  if (const QString refused = notRegularReason(path, resolved); !refused.isEmpty()) return fail(refused);
  // Never fall back to writing in place: a failure there would empty the old file.
  file.setDirectWriteFallback(false);
  // Unbuffered, each write reaches the file at once: a failure shows at the
  // write that met it, with its reason, instead of in a flush inside commit().
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return fail(file.errorString());
  // A write can take only part of the bytes (a size limit, a full disk)
  // without an error; writing the rest makes the system name the reason.
  for (qint64 done = 0; done < bytes.size();) {
    const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
    if (n <= 0) return fail(file.errorString());
    done += n;
  }
  if (!file.commit()) return fail(file.errorString());
  return true;
}

bool saveOrWarn(QWidget* parent, const QString& title, const QString& subject, const QString& path,
                const QByteArray& bytes) {
  QString error;
  if (writeRegularFile(path, bytes, &error)) return true;
  QMessageBox::warning(parent, title,
                       QStringLiteral("%1 could not be saved to \"%2\".\n\n%3")
                           .arg(subject, QDir::toNativeSeparators(path), error));
  return false;
}
