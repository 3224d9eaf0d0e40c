/*
 * Writes a whole buffer to a Unix file descriptor, continuing after partial writes and retrying
 * calls interrupted by a signal.
 */
#include "core/DurableFile.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <unistd.h>
#endif

namespace tuvek::durable {

#ifdef Q_OS_UNIX
bool writeAll(int fd, const QByteArray &data)
{
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Any other error stops at once, with errno as the write left it.
            return false;
        }
        written += n;
    }
    return true;
}
#endif

} // namespace tuvek::durable
