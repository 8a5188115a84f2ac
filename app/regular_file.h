#pragma once
// Reading the program's own files (sounds, splash picture, PREFS) safely: only
// a plain file is read. A FIFO, a device or a folder in a file's place would
// block start-up or a step, or feed endless data, so it counts as missing.

#include <QByteArray>
#include <QString>
#include <optional>

// At most `maxBytes` bytes from the start of the file at `path` (symbolic
// links followed), or nothing when it is not a regular file or cannot be read.
// Never waits on a writer: the file is opened without blocking.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes);
