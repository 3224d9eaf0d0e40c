#pragma once

#include "core/MessageError.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace tuvek {

// Failure of the encrypted store (unavailable, locked, unreadable). Reaches the caller.
class StorageException : public MessageError
{
public:
    using MessageError::MessageError;
};

// The app's handle on the platform's encrypted key-value store for the current user.
// Keys: "access_token", "refresh_token", "user_json", "marketer_access_token", "marketer_refresh_token".
class SecureStorage : public QObject
{
    Q_OBJECT
public:
    static SecureStorage *instance();
    // Tests install an in-memory store; production uses the platform keychain.
    static void setInstance(SecureStorage *storage);

    // The keys of the candidate's sign-in.
    static inline const QString kAccessTokenKey = QStringLiteral("access_token");
    static inline const QString kRefreshTokenKey = QStringLiteral("refresh_token");
    static inline const QString kUserJsonKey = QStringLiteral("user_json");

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;

    // Deletes "access_token", then "refresh_token", then "user_json"; the marketer's keys stay.
    QCoro::Task<> clearAuth();
};

} // namespace tuvek
