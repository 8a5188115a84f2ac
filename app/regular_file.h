#pragma once
// Reading and writing files safely: only a plain file is read or replaced. A
// FIFO, a device or a folder in a file's place would block start-up or a
// step, feed endless data, or be destroyed by a rename over it.

#include <QByteArray>
#include <QString>
#include <optional>

class QWidget;

// At most `maxBytes` bytes from the start of the file at `path` (symbolic
// links followed), or nothing when it is not a regular file or cannot be read.
// Never waits on a writer: the file is opened without blocking.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes);

// Why nothing may be written or printed over `path`: something is at
// writtenFile(path) that is not a regular file ("Not a regular file"), or a
// link ends at one ("Not a regular file: <its end>"). Empty when a regular
// file or nothing is there, or the path cannot be resolved.
// It only looks, never opens, so a FIFO or a device cannot hold it up.
QString notRegularFileReason(const QString& path);

// The file that writeRegularFile(path) puts in place, and that every check
// here judges: `path` as the system resolves it, an absolute path with no
// link and no ".." in it. Its folder is the physical one ("lnk/.." is the
// folder holding lnk's target) and the links at its end are followed, also
// when their end does not exist yet. A link is written through to it and
// stays a link. `path` itself when the system cannot resolve it.
QString writtenFile(const QString& path);

// Why writeRegularFile(path) could not put a file in place, judged with stat
// and access only (nothing is opened, created or removed): the path cannot be
// resolved, or the folder of writtenFile(path) or the file there refuses
// writing. Empty when the write may go ahead.
QString unwritableReason(const QString& path);

// Replaces the file at `path` with exactly `bytes`, only once all of them are
// written, with the copy made beside writtenFile(path). A symbolic link is
// written through to the file it names and stays a link; a link loop, or a
// folder the system cannot find, is refused. Something there that is not a
// regular file (FIFO, device, folder, also behind a link) is refused. On
// failure returns false with the reason in `error`, and whatever was there is
// left byte for byte as it was.
bool writeRegularFile(const QString& path, const QByteArray& bytes, QString* error);

// writeRegularFile, telling the operator when it fails: a warning box titled
// `title` that says "<subject> could not be saved to "<path>"." and why.
bool saveOrWarn(QWidget* parent, const QString& title, const QString& subject, const QString& path,
                const QByteArray& bytes);
