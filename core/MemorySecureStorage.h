#pragma once

#include "core/SecureStorage.h"

#include <QHash>

namespace tuvek {

// An in-memory encrypted-store double for unit tests. Operations complete at once; an unavailable store
// can be simulated.
class MemorySecureStorage : public SecureStorage
{
    Q_OBJECT
public:
    explicit MemorySecureStorage(QObject *parent = nullptr);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // Direct access for test set-up and checks.
    QHash<QString, QString> values;
    // When set, every operation throws StorageException with this text ...
    QString unavailableReason;
    // ... or only these operations, written as in `log` (e.g. "write access_token").
    QStringList failingOperations;
    // Every operation in order, e.g. "read access_token", "remove user_json".
    QStringList log;

private:
    void record(const QString &operation);
};

} // namespace tuvek
