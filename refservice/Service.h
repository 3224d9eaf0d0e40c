#pragma once

#include "Faults.h"
#include "Store.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QJsonObject>
#include <QUrlQuery>

#include <functional>
#include <memory>

class QTimer;

namespace tuvek::refservice {

struct ServiceOptions
{
    QString dataDir;
    int tokenLifetimeSeconds = 3600;
    int examMinutes = 120;
    int demoMinutes = 10;
    int graceSeconds = 30;         // a timed session closes this long after its duration
    QString minVersion = QStringLiteral("1.0.0");
    QString latestVersion = QStringLiteral("1.0.0");
    QString downloadUrl = QStringLiteral("https://tuvekjamb.example/download");
    QString releaseNotes;
    bool forceUpdate = false;
    bool replaceSessionsAtStart = false;
    bool verbose = false;          // log every API request (method and path only) to stderr
    QString referralBase = QStringLiteral("https://tuvekjamb.example/r/");
};

// The request as the handlers see it (QHttpServerRequest cannot be copied, and replies may be delayed).
struct Request
{
    QString method;
    QString path; // percent-encoded, as received
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
    QHostAddress peer;
};

struct Reply
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
};

class Service : public QAbstractHttpServer
{
    Q_OBJECT
public:
    explicit Service(ServiceOptions options, QObject *parent = nullptr);

    bool start(QString *error); // loads or seeds the data folder
    Faults &faults() { return m_faults; }

    // The service's clock: UTC plus an offset that tests may advance through the control endpoint.
    QDateTime now() const;

    Reply dispatch(const Request &req); // one request, without faults or delays

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Owner
    {
        qint64 candidateId = 0;
        QString guestDigest;
        bool valid() const { return candidateId != 0 || !guestDigest.isEmpty(); }
        // The candidate's own session, or the guest session of this key.
        bool owns(const Session &s) const
        {
            return candidateId ? s.candidateId == candidateId : (valid() && s.guest() && s.guestKeyDigest == guestDigest);
        }
    };

    // accounts
    Reply login(const Request &req);
    Reply refresh(const Request &req);
    Reply logout(const Request &req);
    Reply me(const Request &req);
    Reply signup(const Request &req);
    Reply version(const Request &req);
    Reply catalog(const Request &req);
    // practice
    Reply start(const Request &req);
    Reply demo(const Request &req);
    Reply current(const Request &req);
    Reply pack(const Request &req);
    Reply sync(const Request &req);
    Reply finish(const Request &req);
    Reply review(const Request &req);
    // history, messages, documents
    Reply results(const Request &req);
    Reply inbox(const Request &req, bool marketer);
    Reply documents(const Request &req);
    Reply document(const Request &req, const QString &encodedName);
    Reply staticFile(const QString &encodedName);
    // marketers
    Reply marketerLogin(const Request &req);
    Reply marketerRegister(const Request &req);
    Reply marketerStatus(const Request &req);
    // control
    Reply control(const Request &req);

    // identity: a candidate from the bearer token, or a reply that refuses the request
    Candidate *authenticate(const Request &req, Reply *refusal);
    Marketer *authenticateMarketer(const Request &req);
    Owner practiceOwner(const Request &req, bool post, Reply *refusal);
    QString issueToken(const QString &kind, qint64 owner, int generation, int lifetimeSeconds);
    QJsonObject candidateTokens(const Candidate &c); // access and refresh token of a new log-in
    QJsonObject marketerTokens(const Marketer &m);   // the marketer's tokens and record

    Session *openSession(const Owner &owner);
    Session *lastFinishedSession(const Owner &owner);
    Session *ownedSession(const Owner &owner, const QString &id);
    // The unfinished session of the GET request's owner (guest key or candidate).
    Session *openTarget(const Request &req, Reply *refusal);
    // The session named by a progress body (sync and final submissions), closed first when its time is up.
    Session *progressTarget(const Request &req, QJsonObject *body, Reply *refusal);
    bool closeIfExpired(Session &s);
    void close(Session &s, bool early, bool expired);
    int mergeProgress(Session &s, const QJsonObject &body);
    void sweep();

    QJsonObject userJson(const Candidate &c) const;
    QJsonObject marketerJson(const Marketer &m) const;
    QJsonObject questionJson(const Session &s) const;
    QJsonObject localJson(const Session &s) const;
    QJsonObject packJson(const Session &s, const QString &subject) const;
    QJsonObject resultsJson(const Session &s) const;
    QJsonObject startReply(const Session &s, const QString &guestKey) const;
    QString documentsDir() const;
    void persist();

    ServiceOptions m_options;
    Store m_store;
    Faults m_faults;
    qint64 m_clockOffsetMs = 0;
    QTimer *m_sweep = nullptr;
};

} // namespace tuvek::refservice
