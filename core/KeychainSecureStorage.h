#pragma once

#include "core/SecureStorage.h"

#include <QHash>

namespace tuvek {

// The encrypted store on the platform's credential store through QtKeychain (Secret Service on Linux,
// the Credential Manager on Windows, the Keychain on macOS). The plaintext fallback is always off: when
// no secure backend is reachable, or it is locked, every operation throws StorageException.
//
// Values are held in memory once read or written, so the credential store (a D-Bus round trip on Linux)
// is read once per key and run, not on every request; it is written on every change. A failed read
// caches nothing and a failed write or removal forgets the key, so store failures reach the caller as
// before and the next read asks the store again. A read that finishes after a write or removal of the
// same key began never overwrites the newer value.
class KeychainSecureStorage : public SecureStorage
{
    Q_OBJECT
public:
    explicit KeychainSecureStorage(QString service = QStringLiteral("TUVEK JAMB AI"), QObject *parent = nullptr);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    QString service() const { return m_service; }

private:
    QCoro::Task<std::optional<QString>> _readStored(QString key);
    // Starts a change of `key`: forgets its value and returns the change's number.
    quint64 _beginChange(const QString &key);
    void _finishChange(const QString &key, quint64 change, std::optional<QString> value);

    QString m_service;
    QHash<QString, std::optional<QString>> m_cache; // absent key: not known; nullopt: no entry
    QHash<QString, quint64> m_changes;              // changes begun per key
};

} // namespace tuvek
