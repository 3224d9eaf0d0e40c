#include "Store.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>

namespace tuvek::refservice {

namespace {

constexpr int kPbkdf2Iterations = 20000; // stored per hash, so it can be raised later

QString iso(const QDateTime &t) { return t.isValid() ? t.toUTC().toString(Qt::ISODateWithMs) : QString(); }
QDateTime fromIso(const QJsonValue &v) { return QDateTime::fromString(v.toString(), Qt::ISODateWithMs); }

QJsonArray toArray(const QStringList &l) { return QJsonArray::fromStringList(l); }
QStringList toStrings(const QJsonValue &v)
{
    QStringList out;
    for (const auto &e : v.toArray())
        out << e.toString();
    return out;
}

} // namespace

PasswordHash PasswordHash::make(const QString &password)
{
    PasswordHash h;
    h.salt.resize(16);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(h.salt.data()), 4);
    h.iterations = kPbkdf2Iterations;
    h.hash = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), h.salt,
                                                h.iterations, 32);
    return h;
}

bool PasswordHash::matches(const QString &password) const
{
    if (hash.isEmpty() || iterations <= 0)
        return false;
    const QByteArray candidate = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                                                    salt, iterations, hash.size());
    if (candidate.size() != hash.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < hash.size(); ++i)
        diff |= static_cast<unsigned char>(candidate[i] ^ hash[i]);
    return diff == 0;
}

QJsonObject PasswordHash::toJson() const
{
    return {{"scheme", "pbkdf2-sha256"}, {"iterations", iterations},
            {"salt", QString::fromLatin1(salt.toBase64())}, {"hash", QString::fromLatin1(hash.toBase64())}};
}

PasswordHash PasswordHash::fromJson(const QJsonObject &o)
{
    PasswordHash h;
    h.iterations = o.value("iterations").toInt();
    h.salt = QByteArray::fromBase64(o.value("salt").toString().toLatin1());
    h.hash = QByteArray::fromBase64(o.value("hash").toString().toLatin1());
    return h;
}

QJsonObject Session::toJson() const
{
    QJsonObject packsJson;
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
            {"index", index}, {"completed_subjects", toArray(completedSubjects)}, {"started_at", iso(startedAt)},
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
        s.answers.insert(it.key().toInt(), {a.value("letter").toString(), a.value("at").toString()});
    }
    s.subject = o.value("subject").toString();
    s.index = o.value("index").toInt();
    s.completedSubjects = toStrings(o.value("completed_subjects"));
    s.startedAt = fromIso(o.value("started_at"));
    s.durationMinutes = o.value("duration_minutes").toInt();
    s.completed = o.value("completed").toBool();
    s.endedAt = fromIso(o.value("ended_at"));
    s.submittedEarly = o.value("submitted_early").toBool();
    s.timeExpired = o.value("time_expired").toBool();
    return s;
}

QString Store::digest(const QString &secret)
{
    return QString::fromLatin1(QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool Store::load(const QString &path, QString *error)
{
    m_path = path;
    QFile f(path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return false;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    if (!doc.isObject()) {
        *error = QStringLiteral("%1 is not a state file (%2)").arg(path, pe.errorString());
        return false;
    }
    const QJsonObject root = doc.object();
    m_nextCandidateId = root.value("next_candidate_id").toInteger(1);
    m_nextMarketerId = root.value("next_marketer_id").toInteger(1);
    for (const auto &v : root.value("candidates").toArray()) {
        const QJsonObject o = v.toObject();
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
        m_candidates.append(c);
    }
    for (const auto &v : root.value("marketers").toArray()) {
        const QJsonObject o = v.toObject();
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
        m.recent = o.value("recent").toArray();
        m_marketers.append(m);
    }
    const QJsonObject tokensJson = root.value("tokens").toObject();
    for (auto it = tokensJson.begin(); it != tokensJson.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        m_tokens.insert(it.key(), {o.value("kind").toString(), o.value("owner").toInteger(),
                                 o.value("generation").toInt(), fromIso(o.value("expires"))});
    }
    m_guestKeys = toStrings(root.value("guest_keys"));
    for (const auto &v : root.value("sessions").toArray())
        m_sessions.append(Session::fromJson(v.toObject()));
    return true;
}

bool Store::save()
{
    QJsonArray candidatesJson;
    for (const auto &c : m_candidates)
        candidatesJson.append(QJsonObject{{"id", c.id}, {"telegram_id", c.telegramId}, {"full_name", c.fullName},
                                          {"phone_number", c.phone}, {"subject_combination", toArray(c.subjects)},
                                          {"exam_year", c.examYear}, {"status", c.status},
                                          {"password", c.password.toJson()}, {"generation", c.generation}});
    QJsonArray marketersJson;
    for (const auto &m : m_marketers)
        marketersJson.append(QJsonObject{{"id", m.id}, {"name", m.name}, {"phone_number", m.phone},
                                         {"telegram_id", m.telegramId}, {"status_label", m.statusLabel},
                                         {"referral_code", m.referralCode}, {"referrer_id", m.referrerId},
                                         {"password", m.password.toJson()}, {"total_paid", m.totalPaid},
                                         {"recent", m.recent}});
    QJsonObject tokensJson;
    for (auto it = m_tokens.cbegin(); it != m_tokens.cend(); ++it)
        tokensJson.insert(it.key(), QJsonObject{{"kind", it->kind}, {"owner", it->owner},
                                                {"generation", it->generation}, {"expires", iso(it->expires)}});
    QJsonArray sessionsJson;
    for (const auto &s : m_sessions)
        sessionsJson.append(s.toJson());
    const QJsonObject root{{"version", 1}, {"next_candidate_id", m_nextCandidateId},
                           {"next_marketer_id", m_nextMarketerId}, {"candidates", candidatesJson},
                           {"marketers", marketersJson}, {"tokens", tokensJson},
                           {"guest_keys", toArray(m_guestKeys)}, {"sessions", sessionsJson}};
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "[RefService] Cannot write %s: %s\n", qPrintable(m_path), qPrintable(f.errorString()));
        return false;
    }
    f.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    if (!f.commit()) {
        std::fprintf(stderr, "[RefService] Cannot save %s: %s\n", qPrintable(m_path), qPrintable(f.errorString()));
        return false;
    }
    // Hashes and token digests are not secrets in clear, but nobody else needs to read them.
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

namespace {

template <typename T, typename Pred>
T *findFirst(QList<T> &list, Pred pred)
{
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
    const QString n = normalisePhone(phone);
    return findFirst(list, [&n](const Account &a) { return normalisePhone(a.phone) == n; });
}

} // namespace

Candidate *Store::candidateById(qint64 id) { return findById(m_candidates, id); }
Candidate *Store::candidateByPhone(const QString &phone) { return findByPhone(m_candidates, phone); }
Marketer *Store::marketerById(qint64 id) { return findById(m_marketers, id); }
Marketer *Store::marketerByPhone(const QString &phone) { return findByPhone(m_marketers, phone); }

Session *Store::sessionById(const QString &id)
{
    return findFirst(m_sessions, [&id](const Session &s) { return s.id == id; });
}

QString normalisePhone(const QString &phone)
{
    QString out;
    for (const QChar ch : phone.trimmed())
        if (ch.isDigit() || (ch == u'+' && out.isEmpty()))
            out += ch;
    return out;
}

QString referralCode(qint64 marketerId)
{
    return QStringLiteral("TVK%1").arg(marketerId, 4, 10, QLatin1Char('0'));
}

} // namespace tuvek::refservice
