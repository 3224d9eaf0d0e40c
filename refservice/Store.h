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
    QDateTime touchedAt;     // the last request that changed or read it (none: see startedAt, endedAt)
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

// The service's whole state, held in memory and kept in two files of the data folder: state.json, a
// snapshot of everything, and state.log, a journal with one JSON line per record changed since the
// snapshot ({"op": "put" or "del", "kind", "key", "value"}). Whoever changes a record marks it
// (`changed`); `commit` appends the marked records to the journal and forces it to disk before it
// returns, so a change that was answered survives a kill, and a change costs about the size of the
// records it touches, whatever the size of the whole state. Once the journal outgrows the snapshot (and
// at every start) the two are folded into a new snapshot (written beside and renamed, so the old one
// stays intact until the new one is complete). A torn last line (a kill during the append) is ignored.
class Store
{
public:
    // The kinds of record, with their keys: a candidate's or marketer's id, a token's digest, a guest
    // key's digest, a session's id; the id counters have none.
    enum class Record { Candidate, Marketer, Token, GuestKey, Session, Counters };

    // Reads the snapshot and replays the journal; with `fold`, folds them into a new snapshot (the
    // service does at start). Without, the files are only read.
    bool load(const QString &path, QString *error, bool fold = true);
    // A new snapshot of everything, and an empty journal.
    bool save();
    // Appends the records marked since the last commit to the journal, on disk before it returns.
    bool commit();
    void changed(Record kind, const QString &key = {});
    QString path() const { return m_path; }
    // state.log beside state.json
    QString journalPath() const;
    qint64 journalBytes() const { return m_journalBytes; }
    qint64 snapshotBytes() const { return m_snapshotBytes; }
    // The whole state as the snapshot holds it.
    QJsonObject toJson() const;

    static QString digest(const QString &secret);

    QList<Candidate> &candidates() { return m_candidates; }
    QList<Marketer> &marketers() { return m_marketers; }
    QHash<QString, Token> &tokens() { return m_tokens; } // digest -> token
    QHash<QString, QDateTime> &guestKeys() { return m_guestKeys; } // digest of an issued guest key -> last used
    const QHash<QString, QDateTime> &guestKeys() const { return m_guestKeys; }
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
    void apply(const QJsonObject &line);
    QByteArray journalLine(Record kind, const QString &key) const;
    bool replayJournal(QString *error);

    QString m_path;
    QList<Candidate> m_candidates;
    QList<Marketer> m_marketers;
    QHash<QString, Token> m_tokens;
    QHash<QString, QDateTime> m_guestKeys;
    QList<Session> m_sessions;
    qint64 m_nextCandidateId = 1;
    qint64 m_nextMarketerId = 1;
    QList<QPair<Record, QString>> m_changed; // marked since the last commit, in order
    qint64 m_journalBytes = 0;
    qint64 m_snapshotBytes = 0;
};

// A phone number reduced to its digits (and a leading "+"), so "0803 000 0001" and "08030000001" match.
QString normalisePhone(const QString &phone);

// The referral code of a marketer account ("TVK0001" for id 1).
QString referralCode(qint64 marketerId);

} // namespace tuvek::refservice
