#pragma once

#include "core/SecureStorage.h"

namespace tuvek {

// The encrypted store on the platform's credential store through QtKeychain (Secret Service on Linux,
// the Credential Manager on Windows, the Keychain on macOS). The plaintext fallback is always off: when
// no secure backend is reachable, or it is locked, every operation throws StorageException.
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
    QString m_service;
};

} // namespace tuvek
