#pragma once

#include "models/marketer/Marketer.h"
#include "services/marketer/MarketerSession.h"

#include <QJsonObject>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace tuvek {

class HttpClient;
class MarketerInboxService;
class SecureStorage;

// The client side of the marketer account: log-in, registration, the session test, the commission
// statement and log-out. Screens make one wherever they need it.
//
// Every marketer request goes through marketer::httpClient(), never through the candidate's token
// handling: log-in and registration carry no token at all, the status request carries the marketer's.
// A marketer token the server refuses (401) removes the marketer's tokens and raises
// MarketerPortalException with sessionExpired(); the candidate's sign-in is never touched.
class MarketerService
{
public:
    // Collaborators left null are the process-wide ones.
    explicit MarketerService(SecureStorage *storage = nullptr, HttpClient *http = nullptr,
                             MarketerInboxService *inbox = nullptr);

    // Reads the whole reply first: its tokens and its `marketer` (a DecodeError when it is missing or
    // malformed), and stores the tokens only then, so a failed attempt leaves the stored session and the
    // message marker untouched. Server refusals (an error status, or a 2xx reply whose `success` is false)
    // and transport failures raise MarketerPortalException with the server's message. The message marker
    // is kept only when the same marketer logs in again.
    QCoro::Task<MarketerLoginResult> login(QString phone, QString password);
    // `referrerPhone` is sent only when given and not empty.
    QCoro::Task<MarketerLoginResult> registerWithPhone(QString name, QString phone, QString password,
                                                       std::optional<QString> referrerPhone = std::nullopt);

    // True when a non-empty marketer access token is stored.
    QCoro::Task<bool> hasSession();

    // The statement, or none when no marketer is known here (no token, or 404 with an object body).
    // Raises MarketerPortalException for a non-object body ("Unexpected server response."), a refusal
    // ("Could not load statement."), a transport failure (its message, or "Network error.") and a
    // refused token (sessionExpired); decoding errors pass through.
    QCoro::Task<std::optional<MarketerStatement>> fetchStatus();

    // Ends the marketer's session on this computer: removes the marketer's tokens and message marker.
    // The candidate's sign-in stays.
    QCoro::Task<> logout();

private:
    QCoro::Task<MarketerLoginResult> _signIn(QString path, QJsonObject body);
    QCoro::Task<QJsonObject> _post(QString path, QJsonObject body);
    QCoro::Task<> _storeTokens(std::optional<QString> access, std::optional<QString> refresh);
    QCoro::Task<> _registerPushToken();
    static MarketerStatement _parse(const QJsonObject &body);

    SecureStorage *storage() const;
    HttpClient *http() const;
    MarketerInboxService &inbox() const;

    SecureStorage *m_storage = nullptr;
    HttpClient *m_http = nullptr;
    MarketerInboxService *m_inbox = nullptr;
};

} // namespace tuvek
