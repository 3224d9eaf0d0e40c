#pragma once

#include "core/MessageError.h"

#include <QString>

#include <QCoroTask>

#include <optional>

namespace tuvek {

class HttpClient;
class SecureStorage;

// A failure of a marketer operation, worded for the user; its text form is the message alone.
// `sessionExpired` marks a refused marketer token: the stored marketer session has been removed and the
// marketer has to log in again.
class MarketerPortalException : public MessageError
{
public:
    explicit MarketerPortalException(const QString &message, bool sessionExpired = false)
        : MessageError(message), m_sessionExpired(sessionExpired)
    {
    }
    bool sessionExpired() const { return m_sessionExpired; }
    QString toString() const { return message(); }

private:
    bool m_sessionExpired = false;
};

// The marketer's session on this computer: its tokens in the encrypted store and the HTTP client every
// marketer request goes through. The marketer's session and the candidate's sign-in are independent.
namespace marketer {

inline const QString kAccessTokenKey = QStringLiteral("marketer_access_token");
inline const QString kRefreshTokenKey = QStringLiteral("marketer_refresh_token");
inline const QString kSessionExpiredMessage = QStringLiteral("Your marketer session has expired. Please log in again.");

// The client of every marketer request. It has the API's base address, time-outs and "Accept" header but
// none of the candidate's token handling: it never attaches the candidate's token, and a 401 on a marketer
// request never refreshes, retries or ends the candidate's sign-in. Created on first use; the base address
// and time-outs follow the API client's at every call.
HttpClient *httpClient();

// The stored marketer access token; none when absent or empty.
QCoro::Task<std::optional<QString>> accessToken(SecureStorage *storage);

// Removes both marketer tokens (never the candidate's).
QCoro::Task<> removeTokens(SecureStorage *storage);

} // namespace marketer
} // namespace tuvek
