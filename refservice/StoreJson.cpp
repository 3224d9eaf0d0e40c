/*
 * Converts every stored record, from password hashes to sessions and the whole state, to and from
 * the JSON objects that the snapshot and the journal hold. Each writer has a reader that uses the
 * same field names. Readers fall back to zero, empty or invalid for any field that is missing or
 * of the wrong type, so partial records still load. Times are converted both ways through iso and
 * fromIso.
 */
#include "StoreJson.h"

#include <QJsonArray>

namespace tuvek::refservice {

using namespace storejson;

namespace {

// Always written in UTC with milliseconds, ending in "Z". An invalid time becomes an empty string,
// which fromIso reads back as an invalid time, so "no time" survives the round trip.
QString iso(const QDateTime &t) { return t.isValid() ? t.toUTC().toString(Qt::ISODateWithMs) : QString(); }
QDateTime fromIso(const QJsonValue &v) { return QDateTime::fromString(v.toString(), Qt::ISODateWithMs); }

QJsonArray toArray(const QStringList &l) { return QJsonArray::fromStringList(l); }
// Elements that are not strings become empty strings, and a value that is not an array gives an
// empty list.
QStringList toStrings(const QJsonValue &v)
{
    QStringList out;
    for (const auto &e : v.toArray())
        out << e.toString();
    return out;
}

} // namespace

QJsonObject PasswordHash::toJson() const
{
    // The scheme name is written into the file but fromJson does not check it; salt and hash are
    // stored as base64 text.
    return {{"scheme", "pbkdf2-sha256"}, {"iterations", iterations},
            {"salt", QString::fromLatin1(salt.toBase64())}, {"hash", QString::fromLatin1(hash.toBase64())}};
}

PasswordHash PasswordHash::fromJson(const QJsonObject &o)
{
    PasswordHash h;
    // A missing password object gives zero iterations and an empty hash, which matches rejects.
    h.iterations = o.value("iterations").toInt();
    h.salt = QByteArray::fromBase64(o.value("salt").toString().toLatin1());
    h.hash = QByteArray::fromBase64(o.value("hash").toString().toLatin1());
    return h;
}

QJsonObject Session::toJson() const
{
    QJsonObject packsJson;
    // Each subject maps to its list of question ids as a JSON array.
    for (auto it = packs.cbegin(); it != packs.cend(); ++it) {
        QJsonArray ids;
        for (int id : it.value())
            ids.append(id);
        packsJson.insert(it.key(), ids);
    }
    QJsonObject answersJson;
    for (auto it = answers.cbegin(); it != answers.cend(); ++it)
        answersJson.insert(QString::number(it.key()), QJsonObject{{"letter", it->letter}, {"at", it->at}});
    return {{"id", id}, {"candidate_id", candidateId}, {"guest_key", guestKeyDigest}, {"mode", mode},
            {"question_type", questionType}, {"year", year}, {"practice_set_id", practiceSetId},
            {"order", toArray(order)}, {"packs", packsJson}, {"answers", answersJson}, {"subject", subject},
            {"index", index}, {"completed_subjects", toArray(completedSubjects)}, {"started_at", iso(startedAt)}, {"touched_at", iso(touchedAt)},
            {"duration_minutes", durationMinutes}, {"completed", completed}, {"ended_at", iso(endedAt)},
            {"submitted_early", submittedEarly}, {"time_expired", timeExpired}};
}

Session Session::fromJson(const QJsonObject &o)
{
    Session s;
    s.id = o.value("id").toString();
    s.candidateId = o.value("candidate_id").toInteger();
    s.guestKeyDigest = o.value("guest_key").toString();
    s.mode = o.value("mode").toString();
    s.questionType = o.value("question_type").toString();
    s.year = o.value("year").toInt();
    s.practiceSetId = o.value("practice_set_id").toInt();
    s.order = toStrings(o.value("order"));
    const QJsonObject packsJson = o.value("packs").toObject();
    for (auto it = packsJson.begin(); it != packsJson.end(); ++it) {
        QList<int> ids;
        for (const auto &v : it.value().toArray())
            ids << v.toInt();
        s.packs.insert(it.key(), ids);
    }
    const QJsonObject answersJson = o.value("answers").toObject();
    for (auto it = answersJson.begin(); it != answersJson.end(); ++it) {
        const QJsonObject a = it.value().toObject();
        // Keys are turned back into numbers, and the QMap restores numeric order, although the
        // JSON object puts "10" before "2". A key that is not a number becomes 0.
        s.answers.insert(it.key().toInt(), {a.value("letter").toString(), a.value("at").toString()});
    }
    s.subject = o.value("subject").toString();
    s.index = o.value("index").toInt();
    s.completedSubjects = toStrings(o.value("completed_subjects"));
    // Missing or empty times read back as invalid QDateTime values.
    s.startedAt = fromIso(o.value("started_at"));
    s.touchedAt = fromIso(o.value("touched_at"));
    s.durationMinutes = o.value("duration_minutes").toInt();
    s.completed = o.value("completed").toBool();
    s.endedAt = fromIso(o.value("ended_at"));
    s.submittedEarly = o.value("submitted_early").toBool();
    s.timeExpired = o.value("time_expired").toBool();
    return s;
}

QJsonObject Store::toJson() const
{
    QJsonArray candidatesJson;
    for (const auto &c : m_candidates)
        candidatesJson.append(candidateJson(c));
    QJsonArray marketersJson;
    for (const auto &m : m_marketers)
        marketersJson.append(marketerJson(m));
    QJsonObject tokensJson;
    for (auto it = m_tokens.cbegin(); it != m_tokens.cend(); ++it)
        tokensJson.insert(it.key(), tokenJson(*it));
    QJsonObject guestKeysJson;
    for (auto it = m_guestKeys.cbegin(); it != m_guestKeys.cend(); ++it)
        guestKeysJson.insert(it.key(), guestKeyJson(*it));
    QJsonArray sessionsJson;
    for (const auto &s : m_sessions)
        sessionsJson.append(s.toJson());
    // The guest keys are written as an object from digest to last use, the form that load reads
    // with its stored time. "version" is written, but load does not read it.
    return {{"version", 2}, {"next_candidate_id", m_nextCandidateId}, {"next_marketer_id", m_nextMarketerId},
            {"candidates", candidatesJson}, {"marketers", marketersJson}, {"tokens", tokensJson},
            {"guest_keys", guestKeysJson}, {"sessions", sessionsJson}};
}

namespace storejson {

QJsonObject candidateJson(const Candidate &c)
{
    // Ids and counts are written as JSON numbers.
    return {{"id", c.id}, {"telegram_id", c.telegramId}, {"full_name", c.fullName}, {"phone_number", c.phone},
            {"subject_combination", toArray(c.subjects)}, {"exam_year", c.examYear}, {"status", c.status},
            {"password", c.password.toJson()}, {"generation", c.generation}};
}

Candidate candidateFromJson(const QJsonObject &o)
{
    Candidate c;
    c.id = o.value("id").toInteger();
    c.telegramId = o.value("telegram_id").toString();
    c.fullName = o.value("full_name").toString();
    c.phone = o.value("phone_number").toString();
    c.subjects = toStrings(o.value("subject_combination"));
    c.examYear = o.value("exam_year").toInt();
    c.status = o.value("status").toString();
    c.password = PasswordHash::fromJson(o.value("password").toObject());
    c.generation = o.value("generation").toInt();
    return c;
}

QJsonObject marketerJson(const Marketer &m)
{
    // An empty Telegram id is written as an empty string.
    return {{"id", m.id}, {"name", m.name}, {"phone_number", m.phone}, {"telegram_id", m.telegramId},
            {"status_label", m.statusLabel}, {"referral_code", m.referralCode}, {"referrer_id", m.referrerId},
            {"password", m.password.toJson()}, {"total_paid", m.totalPaid}, {"recent", m.recent}};
}

Marketer marketerFromJson(const QJsonObject &o)
{
    Marketer m;
    m.id = o.value("id").toInteger();
    m.name = o.value("name").toString();
    m.phone = o.value("phone_number").toString();
    m.telegramId = o.value("telegram_id").toString();
    m.statusLabel = o.value("status_label").toString();
    m.referralCode = o.value("referral_code").toString();
    m.referrerId = o.value("referrer_id").toInteger();
    m.password = PasswordHash::fromJson(o.value("password").toObject());
    m.totalPaid = o.value("total_paid").toDouble();
    // The recent list is kept as it was written, and its entries are not checked.
    m.recent = o.value("recent").toArray();
    return m;
}

QJsonObject tokenJson(const Token &t)
{
    return {{"kind", t.kind}, {"owner", t.owner}, {"generation", t.generation}, {"expires", iso(t.expires)}};
}

Token tokenFromJson(const QJsonObject &o)
{
    // The values follow Token's field order: kind, owner, generation, expires.
    return {o.value("kind").toString(), o.value("owner").toInteger(), o.value("generation").toInt(),
            fromIso(o.value("expires"))};
}

// The time of last use is the whole record.
QJsonObject guestKeyJson(const QDateTime &lastUsed) { return {{"last_used", iso(lastUsed)}}; }
QDateTime guestKeyFromJson(const QJsonObject &o) { return fromIso(o.value("last_used")); }

} // namespace storejson

} // namespace tuvek::refservice
