#include "app/regular_file.h"

#include <QFile>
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
