/*
 * Keeps values in a plain hash and appends each operation to log before optionally throwing, so
 * tests can check both the resulting contents and the exact sequence of calls, including calls
 * that failed.
 */
#include "core/MemorySecureStorage.h"

namespace tuvek {

MemorySecureStorage::MemorySecureStorage(QObject *parent)
{
    setParent(parent);
}

// The operation is logged before any failure check, so refused calls still appear in log.
// unavailableReason takes precedence over failingOperations.
void MemorySecureStorage::record(const QString &operation)
{
    log.append(operation);
    if (!unavailableReason.isEmpty())
        throw StorageException(unavailableReason);
    if (failingOperations.contains(operation))
        throw StorageException(QStringLiteral("The store refused to %1.").arg(operation));
}

QCoro::Task<std::optional<QString>> MemorySecureStorage::read(QString key)
{
    record(QStringLiteral("read ") + key);
    const auto it = values.constFind(key);
    if (it == values.cend())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<> MemorySecureStorage::write(QString key, QString value)
{
    record(QStringLiteral("write ") + key);
    values.insert(key, value);
    co_return;
}

QCoro::Task<> MemorySecureStorage::remove(QString key)
{
    record(QStringLiteral("remove ") + key);
    values.remove(key);
    co_return;
}

} // namespace tuvek
