#include "app/regular_file.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QMessageBox>
#include <QSaveFile>
#include <cerrno>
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

QString notRegularFileReason(const QString& path) {
  struct stat st {};
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode)) return {};
  const QFileInfo info(path);
  return info.isSymLink() ? QStringLiteral("Not a regular file: %1")
                                .arg(QDir::toNativeSeparators(info.canonicalFilePath()))
                          : QStringLiteral("Not a regular file");
}

QString writtenFile(const QString& path) {
  // QSaveFile's own rule, so that what is checked is what gets written.
  QFileInfo info(path);
  if (!info.isSymLink()) return path;
  int maxDepth = 128;
  while (--maxDepth && info.isSymLink()) info.setFile(info.symLinkTarget());
  return maxDepth > 0 ? info.filePath() : path;
}

QString unwritableReason(const QString& path) {
  // In Qt's words for the error, as a failed write reports it, so one error
  // reads alike whichever check meets it.
  const auto reason = [] { return qt_error_string(errno); };
  struct stat st {};
  if (path.isEmpty() || (::stat(QFile::encodeName(path).constData(), &st) != 0 && errno != ENOENT)) return reason();
  // QSaveFile writes a copy beside the file it replaces, then renames it.
  const QString file = writtenFile(path);
  const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
  const QString folder = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : file.left(slash);
  if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0) return reason();
  if (::access(QFile::encodeName(file).constData(), W_OK) != 0 && errno != ENOENT) return reason();
  return {};
}

bool writeRegularFile(const QString& path, const QByteArray& bytes, QString* error) {
  QSaveFile file(path);
  const auto fail = [&](const QString& reason) {
    if (error) *error = reason;
    // A cancelled file throws its temporary copy away; the old file stays.
    file.cancelWriting();
    return false;
  };
  // QSaveFile follows links and renames its copy over whatever is at the end,
  // be it a FIFO or a device node; only a regular file may be replaced.
  if (const QString refused = notRegularFileReason(path); !refused.isEmpty()) return fail(refused);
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
