/*
 * Keeps the service's state in memory and on disk: it hashes passwords, digests secrets, loads the
 * snapshot and replays the journal over it, appends marked records to the journal on commit, and
 * folds both into a new snapshot. Callers change the lists through Store's accessors, mark each
 * touched record with changed, then call commit. Commit turns each mark into a line built from
 * that record's state at that moment, so a mark must name the record's current key. Load must run
 * on an empty Store before anything else, because it appends to the lists and sets the path that
 * save and commit write to.
 */
#include "Store.h"

#include "StoreJson.h"

#include "core/DurableFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace tuvek::refservice {

using namespace storejson;

namespace {

constexpr int kPbkdf2Iterations = 20000; // stored per hash, so it can be raised later

} // namespace

PasswordHash PasswordHash::make(const QString &password)
{
    PasswordHash h;
    h.salt.resize(16);
    // Four 32-bit words from the system generator fill all 16 bytes of the salt, so two hashes of
    // one password differ.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(h.salt.data()), 4);
    h.iterations = kPbkdf2Iterations;
    // 32 output bytes, the full size of a SHA-256 result.
    h.hash = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), h.salt,
                                                h.iterations, 32);
    return h;
}

bool PasswordHash::matches(const QString &password) const
{
    // A default hash (zero iterations, no bytes), such as one read from a record without a
    // password, never matches any password, not even an empty one.
    if (hash.isEmpty() || iterations <= 0)
        return false;
    // The candidate is derived with the stored salt, iteration count and length, so hashes made
    // with an older iteration count still verify.
    const QByteArray candidate = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                                                    salt, iterations, hash.size());
    if (candidate.size() != hash.size())
        return false;
    // Every byte is compared and the differences are OR-ed together, so the loop's time does not
    // depend on where the first difference lies.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < hash.size(); ++i)
        diff |= static_cast<unsigned char>(candidate[i] ^ hash[i]);
    return diff == 0;
}

QString Store::digest(const QString &secret)
{
    // 64 lowercase hex characters. The same secret always gives the same digest, which is what
    // lets tokens and guest keys be looked up by it.
    return QString::fromLatin1(QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256).toHex());
}

namespace {

// These names are what journal lines carry in "kind" and what apply matches on, so the two must
// change together.
const char *kindName(Store::Record kind)
{
    switch (kind) {
    case Store::Record::Candidate: return "candidate";
    case Store::Record::Marketer: return "marketer";
    case Store::Record::Token: return "token";
    case Store::Record::GuestKey: return "guest_key";
    case Store::Record::Session: return "session";
    case Store::Record::Counters: return "counters";
    }
    // Reached only for a value outside the enum.
    return "";
}

// Replaces the element of `list` whose id is `key` with `value`, or appends it; `value` none removes it.
template <typename T, typename Id>
void putById(QList<T> &list, const Id &key, std::optional<T> value)
{
    // Only the first element with the id is replaced or removed; later duplicates stay.
    const auto it = std::find_if(list.begin(), list.end(), [&](const T &e) { return e.id == key; });
    if (!value) {
        if (it != list.end())
            list.erase(it);
    } else if (it != list.end()) {
        *it = std::move(*value);
    } else {
        list.append(std::move(*value));
    }
}

// Writes all of `data` to the file descriptor and forces it to disk.
bool writeDurably(int fd, const QByteArray &data)
{
    // fdatasync waits until the data reaches the disk; a failure of either step returns false.
    return durable::writeAll(fd, data) && ::fdatasync(fd) == 0;
}

} // namespace

QString Store::journalPath() const
{
    QString p = m_path;
    // "data/state.json" gives "data/state.log", and a path without the suffix, like "data/state",
    // gives "data/state.log" too.
    if (p.endsWith(QLatin1String(".json")))
        p.chop(5);
    return p + QStringLiteral(".log");
}

bool Store::load(const QString &path, QString *error, bool fold)
{
    // Set first, so save and journalPath work even when there is no snapshot.
    m_path = path;
    QFile f(path);
    // A missing snapshot is not an error: the state starts empty and the journal alone rebuilds
    // it.
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
            return false;
        }
        QJsonParseError pe;
        const QByteArray bytes = f.readAll();
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &pe);
        if (!doc.isObject()) {
            *error = QStringLiteral("%1 is not a state file (%2)").arg(path, pe.errorString());
            return false;
        }
        // Remembered for commit's fold threshold.
        m_snapshotBytes = bytes.size();
        const QJsonObject root = doc.object();
        // Counters missing from the file start at 1.
        m_nextCandidateId = root.value("next_candidate_id").toInteger(1);
        m_nextMarketerId = root.value("next_marketer_id").toInteger(1);
        for (const auto &v : root.value("candidates").toArray())
            m_candidates.append(candidateFromJson(v.toObject()));
        for (const auto &v : root.value("marketers").toArray())
            m_marketers.append(marketerFromJson(v.toObject()));
        const QJsonObject tokensJson = root.value("tokens").toObject();
        for (auto it = tokensJson.begin(); it != tokensJson.end(); ++it)
            m_tokens.insert(it.key(), tokenFromJson(it.value().toObject()));
        // Guest keys: digest -> {"last_used"}; a file of an earlier version lists the digests alone.
        const QJsonValue guestKeys = root.value("guest_keys");
        const QDateTime loaded = QDateTime::currentDateTimeUtc();
        // At most one of these two loops finds entries, because an array yields nothing when read
        // as an object and the reverse. Digests from the array form get the load time as their
        // last use.
        for (const auto &v : guestKeys.toArray())
            m_guestKeys.insert(v.toString(), loaded);
        const QJsonObject guestKeysJson = guestKeys.toObject();
        for (auto it = guestKeysJson.begin(); it != guestKeysJson.end(); ++it)
            m_guestKeys.insert(it.key(), guestKeyFromJson(it.value().toObject()));
        for (const auto &v : root.value("sessions").toArray())
            m_sessions.append(Session::fromJson(v.toObject()));
    }
    // Runs whether or not a snapshot existed, and after it, so journal lines override snapshot
    // records.
    if (!replayJournal(error))
        return false;
    // The journal folded into a fresh snapshot: every start begins with an empty journal.
    if (fold && m_journalBytes > 0 && !save()) {
        *error = QStringLiteral("cannot write %1").arg(path);
        // A failed fold fails the whole load, even though the state in memory is complete.
        return false;
    }
    return true;
}

bool Store::replayJournal(QString *error)
{
    QFile f(journalPath());
    // Reset first, so a missing journal counts as empty and load does not fold.
    m_journalBytes = 0;
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(f.fileName(), f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    // Counts every byte read, an unfinished last line included, so any non-empty journal makes
    // load fold.
    m_journalBytes = bytes.size();
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', from);
        if (end < 0)
            break; // a torn last line: its change was never answered
        // Lines are applied in file order, so the last line for a key decides that record's state.
        // A damaged line is reported and skipped, and the lines after it still apply.
        const QJsonDocument doc = QJsonDocument::fromJson(bytes.mid(from, end - from));
        if (doc.isObject())
            apply(doc.object());
        else
            std::fprintf(stderr, "[RefService] Skipped a damaged line of %s.\n", qPrintable(f.fileName()));
        from = end + 1;
    }
    return true;
}

void Store::apply(const QJsonObject &line)
{
    // Missing fields read as empty, so a line without a known kind changes nothing.
    const QString kind = line.value("kind").toString();
    const QString key = line.value("key").toString();
    // Any op other than "put" is a deletion.
    const bool put = line.value("op").toString() == QLatin1String("put");
    const QJsonObject value = line.value("value").toObject();
    if (kind == QLatin1String("candidate")) {
        // Candidate and marketer keys are decimal text, so "12" finds id 12; text that is not a
        // number gives 0.
        putById<Candidate>(m_candidates, key.toLongLong(), put ? std::optional(candidateFromJson(value)) : std::nullopt);
    } else if (kind == QLatin1String("marketer")) {
        putById<Marketer>(m_marketers, key.toLongLong(), put ? std::optional(marketerFromJson(value)) : std::nullopt);
    } else if (kind == QLatin1String("session")) {
        putById<Session>(m_sessions, key, put ? std::optional(Session::fromJson(value)) : std::nullopt);
    } else if (kind == QLatin1String("token")) {
        if (put)
            m_tokens.insert(key, tokenFromJson(value));
        else
            m_tokens.remove(key);
    } else if (kind == QLatin1String("guest_key")) {
        if (put)
            m_guestKeys.insert(key, guestKeyFromJson(value));
        else
            m_guestKeys.remove(key);
    } else if (kind == QLatin1String("counters")) {
        // A counter missing from the line keeps its current value.
        m_nextCandidateId = value.value("next_candidate_id").toInteger(m_nextCandidateId);
        m_nextMarketerId = value.value("next_marketer_id").toInteger(m_nextMarketerId);
    }
}


bool Store::save()
{
    // QSaveFile writes to a temporary file and renames it over the snapshot on commit, so a
    // failure leaves the old snapshot in place.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "[RefService] Cannot write %s: %s\n", qPrintable(m_path), qPrintable(f.errorString()));
        return false;
    }
    const QByteArray bytes = QJsonDocument(toJson()).toJson(QJsonDocument::Indented);
    f.write(bytes);
    if (!f.commit()) {
        std::fprintf(stderr, "[RefService] Cannot save %s: %s\n", qPrintable(m_path), qPrintable(f.errorString()));
        return false;
    }
    // Hashes and token digests are not secrets in clear, but nobody else needs to read them.
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The marks can go, because the snapshot now holds every change they name.
    m_snapshotBytes = bytes.size();
    m_changed.clear();
    // Everything is in the snapshot now. Should the journal outlive a kill here, replaying it over the
    // snapshot gives the same state again (its last line per record is the record as saved).
    const int fd = ::open(QFile::encodeName(journalPath()).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::fdatasync(fd) != 0) {
        if (fd >= 0)
            ::close(fd);
        // In this case save returns false, the new snapshot already stands, and m_journalBytes
        // keeps its old value.
        std::fprintf(stderr, "[RefService] Cannot empty %s.\n", qPrintable(journalPath()));
        return false;
    }
    ::close(fd);
    m_journalBytes = 0;
    return true;
}

void Store::changed(Record kind, const QString &key)
{
    // Each record is marked only once, and its first mark fixes its place in the order. Its
    // journal line shows its state at commit time, not at the time it was marked.
    const QPair<Record, QString> mark{kind, key};
    if (!m_changed.contains(mark))
        m_changed.append(mark);
}

// Looks the record up by key in the current state. If it is found the line is a "put" with its
// JSON; if not, it is a "del", so removing a record from its list and marking it journals the
// deletion.
QByteArray Store::journalLine(Record kind, const QString &key) const
{
    std::optional<QJsonObject> value;
    switch (kind) {
    case Record::Candidate:
        // The key is matched against the id's decimal form, so "7" finds id 7, but "07" finds
        // nothing and becomes a "del".
        for (const auto &c : m_candidates)
            if (QString::number(c.id) == key)
                value = candidateJson(c);
        break;
    case Record::Marketer:
        for (const auto &m : m_marketers)
            if (QString::number(m.id) == key)
                value = marketerJson(m);
        break;
    case Record::Token:
        if (const auto it = m_tokens.constFind(key); it != m_tokens.cend())
            value = tokenJson(*it);
        break;
    case Record::GuestKey:
        if (const auto it = m_guestKeys.constFind(key); it != m_guestKeys.cend())
            value = guestKeyJson(*it);
        break;
    case Record::Session:
        for (const auto &s : m_sessions)
            if (s.id == key)
                value = s.toJson();
        break;
    case Record::Counters:
        // The counters always give a "put", whatever key they were marked with.
        value = QJsonObject{{"next_candidate_id", m_nextCandidateId}, {"next_marketer_id", m_nextMarketerId}};
        break;
    }
    QJsonObject line{{"op", value ? "put" : "del"}, {"kind", kindName(kind)}, {"key", key}};
    if (value)
        line.insert("value", *value);
    // Compact JSON has no newlines, so each record takes exactly one line of the journal.
    return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
}

bool Store::commit()
{
    // With nothing marked there is nothing to write and no disk access.
    if (m_changed.isEmpty())
        return true;
    QByteArray lines;
    for (const auto &[kind, key] : std::as_const(m_changed))
        lines += journalLine(kind, key);
    // The marks are dropped before the write, so after a failure they are gone, and those records
    // reach disk only through a later mark or a save.
    m_changed.clear();
    // O_APPEND writes after the existing lines; a missing journal is created with owner-only
    // permissions.
    const int fd = ::open(QFile::encodeName(journalPath()).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0 || !writeDurably(fd, lines)) {
        std::fprintf(stderr, "[RefService] Cannot append to %s: %s\n", qPrintable(journalPath()), std::strerror(errno));
        if (fd >= 0) {
            // A part written would glue onto the next line: the journal goes back to its last whole line.
            (void)::ftruncate(fd, m_journalBytes);
            ::close(fd);
        }
        return false;
    }
    ::close(fd);
    // The journal's size is tracked without reading the file back. For example, with a 100 KiB
    // snapshot the fold comes once the journal passes 256 KiB, and with a 1 MiB snapshot once it
    // passes 1 MiB.
    m_journalBytes += lines.size();
    // Folded into a new snapshot once the journal outgrows it: the snapshot's cost is spread over at
    // least as many bytes of changes as it holds.
    if (m_journalBytes > std::max<qint64>(m_snapshotBytes, 256 * 1024))
        return save();
    return true;
}

namespace {

template <typename T, typename Pred>
T *findFirst(QList<T> &list, Pred pred)
{
    // The pointer points into the list and stays valid only until the list is next resized or
    // reordered.
    const auto it = std::find_if(list.begin(), list.end(), pred);
    return it == list.end() ? nullptr : &*it;
}

template <typename Account>
Account *findById(QList<Account> &list, qint64 id)
{
    return findFirst(list, [id](const Account &a) { return a.id == id; });
}

// Phones are compared by their digits, whatever spacing was stored or typed.
template <typename Account>
Account *findByPhone(QList<Account> &list, const QString &phone)
{
    // Both sides are normalised, so a phone stored as "+234-803" is found by "+234 803".
    const QString n = normalisePhone(phone);
    return findFirst(list, [&n](const Account &a) { return normalisePhone(a.phone) == n; });
}

} // namespace

Candidate *Store::candidateById(qint64 id) { return findById(m_candidates, id); }
Candidate *Store::candidateByPhone(const QString &phone) { return findByPhone(m_candidates, phone); }
Marketer *Store::marketerById(qint64 id) { return findById(m_marketers, id); }
Marketer *Store::marketerByPhone(const QString &phone) { return findByPhone(m_marketers, phone); }

// Session ids are compared as exact text.
Session *Store::sessionById(const QString &id)
{
    return findFirst(m_sessions, [&id](const Session &s) { return s.id == id; });
}

QString normalisePhone(const QString &phone)
{
    QString out;
    // Surrounding whitespace is dropped first, and a "+" is kept only as the first character kept.
    // So "+234 (0) 803" gives "+2340803" and "0803+1" gives "08031"; letters and any other
    // characters are dropped.
    for (const QChar ch : phone.trimmed())
        if (ch.isDigit() || (ch == u'+' && out.isEmpty()))
            out += ch;
    return out;
}

QString referralCode(qint64 marketerId)
{
    // The id is padded to at least four digits and never cut: 42 gives "TVK0042", 12345 gives
    // "TVK12345".
    return QStringLiteral("TVK%1").arg(marketerId, 4, 10, QLatin1Char('0'));
}

} // namespace tuvek::refservice
