#pragma once
// Shared set-up of the marketer tests: a loopback service that answers the marketer paths (and the
// candidate's refresh and profile paths) with canned replies and records every request, the API client
// pointed at it, an in-memory encrypted store and a preferences file of the test's own.
#include "core/MemorySecureStorage.h"
#include "core/Preferences.h"
#include "support/LoopbackApi.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace tuvek::test {

inline const QString kMarketerLogin = QStringLiteral("/app/v1/marketer/login");
inline const QString kMarketerRegister = QStringLiteral("/app/v1/marketer/register");
inline const QString kMarketerStatus = QStringLiteral("/app/v1/marketer/status");
inline const QString kMarketerInbox = QStringLiteral("/app/v1/notifications/marketer-inbox");
inline const QString kCandidateRefresh = QStringLiteral("/app/v1/auth/refresh");
inline const QString kCandidateMe = QStringLiteral("/app/v1/auth/me");

// Answers the paths above; one without a reply answers 404 {"success":false}.
class MarketerServer : public CannedService
{
public:
    MarketerServer();
};

// The stores and the API client of one test: fresh on every construction.
struct MarketerEnv {
    explicit MarketerEnv(const QUrl &base);
    ~MarketerEnv();

    QTemporaryDir dir;
    MemorySecureStorage *storage = nullptr; // owned by the process (the API client may still use it)
    std::unique_ptr<Preferences> preferences;
};

// A log-in reply of marketer `id`.
QJsonObject marketerLoginReply(qint64 id, const QString &access = QStringLiteral("mkt-access"),
                               const QString &refresh = QStringLiteral("mkt-refresh"));
// A status reply with a statement.
QJsonObject statusReply(const QJsonObject &marketer, const QJsonObject &statement);
QJsonObject sampleMarketer();
QJsonObject sampleStatement();
// An inbox page with messages of the given ids (newest first).
QJsonObject inboxReply(const QList<qint64> &ids);

// JSON written with single quotes (moc cannot read raw string literals): "{'a':1}" -> {"a":1}.
inline QByteArray j(const char *text)
{
    return QByteArray(text).replace('\'', '"');
}

} // namespace tuvek::test
