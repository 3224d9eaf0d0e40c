#include "core/MemorySecureStorage.h"

namespace tuvek {

MemorySecureStorage::MemorySecureStorage(QObject *parent)
{
    setParent(parent);
}

QCoro::Task<std::optional<QString>> MemorySecureStorage::read(QString key)
{
    log.append(QStringLiteral("read ") + key);
    if (!unavailableReason.isEmpty())
        throw StorageException(unavailableReason);
    const auto it = values.constFind(key);
    if (it == values.cend())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<> MemorySecureStorage::write(QString key, QString value)
{
    log.append(QStringLiteral("write ") + key);
    if (!unavailableReason.isEmpty())
        throw StorageException(unavailableReason);
    values.insert(key, value);
    co_return;
}

QCoro::Task<> MemorySecureStorage::remove(QString key)
{
    log.append(QStringLiteral("remove ") + key);
    if (!unavailableReason.isEmpty())
        throw StorageException(unavailableReason);
    values.remove(key);
    co_return;
}

} // namespace tuvek
