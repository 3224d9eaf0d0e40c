#pragma once

#include <QByteArray>

namespace tuvek::durable {

#ifdef Q_OS_UNIX
// Writes all of `data` to the file descriptor, resuming after interruptions by a signal and after short
// writes. False on an error, with errno telling which. Forcing the bytes to disk is the caller's part
// (fsync or fdatasync), as is what becomes of a part written before an error.
bool writeAll(int fd, const QByteArray &data);
#endif

} // namespace tuvek::durable
