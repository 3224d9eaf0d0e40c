#pragma once

#include "Replies.h"
#include "ServiceContext.h"

namespace tuvek::refservice {

// Who sends a request: tokens are issued here and bearer tokens are checked here.
class Identity
{
public:
    explicit Identity(ServiceContext &context) : m_context(context) {}

    // A new random token of `kind`, stored only as its digest.
    QString issueToken(const QString &kind, qint64 owner, int generation, int lifetimeSeconds);
    // The access and refresh token of a candidate's new log-in.
    QJsonObject candidateTokens(const Candidate &c);

    // The candidate of the bearer token, or null with the 401 reply that refuses the request.
    Candidate *candidate(const Request &req, Reply *refusal);
    // The marketer of the bearer token, or null (the callers choose a reply that is never 401).
    Marketer *marketer(const Request &req);

    // Reads "phone" and "password" of a log-in body and checks them against the account `find`
    // returns. An unknown phone costs the same hashing as a wrong password, so timing does not reveal
    // accounts.
    template <typename Account, typename Find>
    static Account *checkCredentials(const Request &req, Find &&find, int refusedStatus, Reply *error);

private:
    ServiceContext &m_context;
};

template <typename Account, typename Find>
Account *Identity::checkCredentials(const Request &req, Find &&find, int refusedStatus, Reply *error)
{
    QJsonObject body;
    if (!bodyObject(req, &body, error))
        return nullptr;
    if (!body.value("phone").isString() || !body.value("password").isString()) {
        *error = badRequest(QStringLiteral("Enter your phone number and password."));
        return nullptr;
    }
    Account *account = find(body.value("phone").toString());
    const QString password = body.value("password").toString();
    if (!account)
        PasswordHash::make(password);
    if (!account || !account->password.matches(password)) {
        *error = failure(refusedStatus, "invalid_credentials", "Incorrect phone number or password.");
        return nullptr;
    }
    return account;
}

} // namespace tuvek::refservice
