#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace tuvek::refservice {

// A salted PBKDF2-SHA256 password hash. Passwords are never kept in any other form.
struct PasswordHash
{
    QByteArray salt;
    QByteArray hash;
    int iterations = 0;

    static PasswordHash make(const QString &password);
    bool matches(const QString &password) const; // constant-time comparison
    QJsonObject toJson() const;
    static PasswordHash fromJson(const QJsonObject &o);
};

struct Candidate
{
    qint64 id = 0;
    QString telegramId;
    QString fullName;
    QString phone;
    QStringList subjects;
    int examYear = 0;
    QString status;
    PasswordHash password;
    int generation = 0; // raised by every log-in; tokens of older generations are "replaced"
};

struct Marketer
{
    qint64 id = 0;
    QString name;
    QString phone;
    QString telegramId; // empty: null
    QString statusLabel;
    QString referralCode;
    qint64 referrerId = 0;
    PasswordHash password;
    double totalPaid = 0;
    QJsonArray recent; // {product, date, nature ("Direct"/"Indirect"), amount}, newest first
};

// Tokens are stored as SHA-256 digests; the token text itself exists only in the reply that issued it.
struct Token
{
    QString kind; // "access", "refresh", "marketer_access", "marketer_refresh"
    qint64 owner = 0;
    int generation = 0;
    QDateTime expires;
};

struct Answer
{
    QString letter;
    QString at; // the client's "client_answered_at" text
};

struct Session
{
    QString id;
    qint64 candidateId = 0;   // 0 for a guest session
    QString guestKeyDigest;   // guest sessions: SHA-256 of the guest key
    QString mode;
    QString questionType;
    int year = 0;
    int practiceSetId = 0;
    QStringList order;
    QMap<QString, QList<int>> packs;
    QMap<int, Answer> answers;
    QString subject;
    int index = 0;
    QStringList completedSubjects;
    QDateTime startedAt;
    int durationMinutes = 0; // 0: untimed
    bool completed = false;
    QDateTime endedAt;
    bool submittedEarly = false;
    bool timeExpired = false;

    bool timed() const { return mode == QLatin1String("timed"); }
    QDateTime deadline() const { return startedAt.addSecs(qint64(durationMinutes) * 60); } // timed sessions
    bool guest() const { return candidateId == 0; }
    QJsonObject toJson() const;
    static Session fromJson(const QJsonObject &o);
};

// The service's whole state, held in memory and written atomically to one JSON file after each change.
class Store
{
public:
    bool load(const QString &path, QString *error);
    bool save(); // QSaveFile: the old file stays intact until the new one is complete
    QString path() const { return m_path; }

    static QString digest(const QString &secret);

    QList<Candidate> &candidates() { return m_candidates; }
    QList<Marketer> &marketers() { return m_marketers; }
    QHash<QString, Token> &tokens() { return m_tokens; } // digest -> token
    QStringList &guestKeys() { return m_guestKeys; }     // digests of issued guest keys
    QList<Session> &sessions() { return m_sessions; }
    const QList<Session> &sessions() const { return m_sessions; }

    // Ids for new accounts, never handed out twice.
    qint64 newCandidateId() { return m_nextCandidateId++; }
    qint64 newMarketerId() { return m_nextMarketerId++; }

    Candidate *candidateById(qint64 id);
    Candidate *candidateByPhone(const QString &phone);
    Marketer *marketerById(qint64 id);
    Marketer *marketerByPhone(const QString &phone);
    Session *sessionById(const QString &id);

private:
    QString m_path;
    QList<Candidate> m_candidates;
    QList<Marketer> m_marketers;
    QHash<QString, Token> m_tokens;
    QStringList m_guestKeys;
    QList<Session> m_sessions;
    qint64 m_nextCandidateId = 1;
    qint64 m_nextMarketerId = 1;
};

// A phone number reduced to its digits (and a leading "+"), so "0803 000 0001" and "08030000001" match.
QString normalisePhone(const QString &phone);

// The referral code of a marketer account ("TVK0001" for id 1).
QString referralCode(qint64 marketerId);

} // namespace tuvek::refservice
