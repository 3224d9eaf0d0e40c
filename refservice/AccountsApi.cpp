/*
 * Reference handlers for the account and version routes: log-in, token refresh, log-out, the
 * current candidate, sign-up and the version check. Log-in and sign-up reply with signedIn, which
 * adds the user object to the tokens Identity issues. Each candidate's `generation` separates its
 * log-ins: log-in raises it, refresh refuses tokens from another generation, and log-out removes
 * only the current generation's tokens. Handlers that change the store report each record through
 * store.changed and then call persist before replying.
 */
#include "AccountsApi.h"

#include "Transport.h"

#include <QJsonArray>

#include <algorithm>

namespace tuvek::refservice {

namespace {

const QStringList &signupSubjects()
{
    // Sign-up accepts only names on this list, compared exactly (case and spelling).
    static const QStringList names{"Use of English", "Mathematics", "Biology", "Chemistry", "Physics", "Economics",
                                   "Government", "Christian Religion Studies", "Literature-in-English",
                                   "Islamic Religion Studies", "Commerce", "Principles of Accounts"};
    return names;
}

QList<int> versionParts(const QString &v)
{
    QList<int> parts;
    // Drops build metadata after '+' and a pre-release tag after '-': "1.2.3-beta+7" becomes [1,
    // 2, 3]. A part that is not a number counts as 0.
    const QString core = v.section(u'+', 0, 0).section(u'-', 0, 0).trimmed();
    for (const QString &p : core.split(u'.'))
        parts << p.toInt();
    return parts;
}

bool versionLess(const QString &a, const QString &b)
{
    QList<int> x = versionParts(a), y = versionParts(b);
    // Pads the shorter list with zeros, so "1.2" and "1.2.0" compare equal and neither is less.
    // "1.2" is less than "1.10" because 2 < 10 numerically.
    while (x.size() < y.size())
        x << 0;
    while (y.size() < x.size())
        y << 0;
    return std::lexicographical_compare(x.cbegin(), x.cend(), y.cbegin(), y.cend());
}

} // namespace

void AccountsApi::addRoutes(Routes &routes)
{
    routes.add("POST", "/app/v1/auth/login", this, &AccountsApi::login);
    routes.add("POST", "/app/v1/auth/refresh", this, &AccountsApi::refresh);
    routes.add("POST", "/app/v1/auth/logout", this, &AccountsApi::logout);
    routes.add("GET", "/app/v1/auth/me", this, &AccountsApi::me);
    routes.add("POST", "/app/v1/registration/complete-signup", this, &AccountsApi::signup);
    routes.add("GET", "/app/v1/version", this, &AccountsApi::version);
}

QJsonObject AccountsApi::userJson(const Candidate &c)
{
    // An empty phone is sent as JSON null. The candidate is reported as a marketer when a marketer
    // record has the same phone.
    return {{"id", c.id}, {"telegram_id", c.telegramId}, {"full_name", c.fullName},
            {"phone_number", c.phone.isEmpty() ? QJsonValue() : QJsonValue(c.phone)},
            {"subject_combination", QJsonArray::fromStringList(c.subjects)}, {"exam_year", c.examYear},
            {"status", c.status}, {"is_marketer", m_context.store().marketerByPhone(c.phone) != nullptr}};
}

QJsonObject AccountsApi::signedIn(const Candidate &c)
{
    QJsonObject reply = m_identity.candidateTokens(c);
    reply.insert("user", userJson(c));
    return reply;
}

Reply AccountsApi::login(const Request &req)
{
    Reply err;
    Candidate *c = Identity::checkCredentials<Candidate>(
        req, [this](const QString &phone) { return m_context.store().candidateByPhone(phone); }, 401, &err);
    if (!c)
        return err;
    // The bump comes before signedIn, so the tokens in this reply are issued after it.
    ++c->generation; // tokens of every earlier log-in now answer "session_replaced"
    m_context.store().changed(Store::Record::Candidate, QString::number(c->id));
    const QJsonObject reply = signedIn(*c);
    m_context.persist();
    return ok(reply);
}

Reply AccountsApi::refresh(const Request &req)
{
    QJsonObject body;
    Reply err;
    if (!bodyObject(req, &body, &err))
        return err;
    Store &store = m_context.store();
    // The token is looked up by the digest of the submitted value.
    const auto it = store.tokens().constFind(Store::digest(body.value("refresh_token").toString()));
    const QString ended = QStringLiteral("Your session has ended. Please log in again.");
    // A token that exists but is not a refresh token (an access token, say) is refused like an
    // unknown one.
    if (!body.value("refresh_token").isString() || it == store.tokens().cend() || it->kind != QLatin1String("refresh"))
        return failure(401, "session_invalid", ended);
    Candidate *c = store.candidateById(it->owner);
    // An expired or orphaned token is reported as invalid before the generation is checked, so an
    // expired token from an earlier log-in also answers session_invalid.
    if (!c || it->expires <= m_context.now())
        return failure(401, "session_invalid", ended);
    if (it->generation != c->generation)
        return failure(401, "session_replaced", "Your account was signed in on another device. Please log in again.");
    const int lifetime = m_context.options().tokenLifetimeSeconds;
    // Only a new access token is issued; the refresh token stays as it is, valid until it expires
    // or the generation changes.
    const QString access = m_identity.issueToken("access", c->id, c->generation, lifetime);
    m_context.persist();
    return ok({{"access_token", access}, {"token_type", "bearer"}, {"expires_in", lifetime}});
}

Reply AccountsApi::logout(const Request &req)
{
    Reply err;
    // Without a valid candidate nothing is removed, and the reply is still the same success.
    if (Candidate *c = m_identity.candidate(req, &err)) {
        const int generation = c->generation;
        const qint64 id = c->id;
        Store &store = m_context.store();
        store.tokens().removeIf([&](const auto &t) {
            // Tokens of other kinds, and tokens of other generations, are kept; each removed one
            // is reported to the store by its key.
            const bool gone = t.value().owner == id && t.value().generation == generation
                && (t.value().kind == QLatin1String("access") || t.value().kind == QLatin1String("refresh"));
            if (gone)
                store.changed(Store::Record::Token, t.key());
            return gone;
        });
        m_context.persist();
    }
    return ok({{"message", "Logged out."}});
}

Reply AccountsApi::me(const Request &req)
{
    Reply err;
    Candidate *c = m_identity.candidate(req, &err);
    return c ? ok({{"user", userJson(*c)}}) : err;
}

Reply AccountsApi::signup(const Request &req)
{
    QJsonObject body;
    Reply err;
    if (!bodyObject(req, &body, &err))
        return err;
    auto invalid = [](const QString &message) { return failure(400, "invalid_signup", message); };
    const QString name = body.value("full_name").toString().trimmed();
    const QString phone = body.value("phone_number").toString().trimmed();
    const QString password = body.value("password").toString();
    if (name.isEmpty())
        return invalid(QStringLiteral("Please enter your full name."));
    // The length check runs on the normalised phone, but the trimmed phone as typed is what is
    // checked for duplicates and stored.
    if (normalisePhone(phone).size() < 7)
        return invalid(QStringLiteral("Please enter a valid phone number."));
    if (!body.value("password").isString() || password.size() < 6)
        return invalid(QStringLiteral("Password must be at least 6 characters."));
    QStringList subjects;
    for (const auto &v : body.value("subject_combination").toArray())
        if (v.isString() && signupSubjects().contains(v.toString()) && !subjects.contains(v.toString()))
            subjects << v.toString();
    // Requiring exactly 4 entries in the raw array as well as 4 kept ones means any duplicate,
    // unknown name or non-string entry fails; ["Biology", "Biology", "Physics", "Chemistry"] keeps
    // only 3.
    if (!body.value("subject_combination").isArray() || subjects.size() != 4
        || body.value("subject_combination").toArray().size() != 4)
        return invalid(QStringLiteral("Please choose exactly 4 different subjects from the list."));
    const QJsonValue year = body.value("exam_year");
    // Both bounds are inclusive.
    if (!isInteger(year) || year.toInt() < 2020 || year.toInt() > 2030)
        return invalid(QStringLiteral("Exam year must be between 2020 and 2030."));
    Store &store = m_context.store();
    if (store.candidateByPhone(phone))
        return failure(409, "phone_taken", "An account with this phone number already exists. Please log in.");
    Candidate c;
    c.id = store.newCandidateId();
    c.telegramId = QStringLiteral("tg-%1").arg(c.id);
    c.fullName = name;
    c.phone = phone;
    c.subjects = subjects;
    c.examYear = year.toInt();
    c.status = QStringLiteral("active");
    c.password = PasswordHash::make(password);
    // A new candidate starts at generation 1; its first log-in raises it to 2.
    c.generation = 1;
    store.candidates().append(c);
    store.changed(Store::Record::Candidate, QString::number(c.id));
    // The counters record is marked changed next to the new candidate record.
    store.changed(Store::Record::Counters);
    QJsonObject reply = signedIn(c);
    reply.insert("message", "Your account is now active.");
    m_context.persist();
    return ok(reply);
}

Reply AccountsApi::version(const Request &req)
{
    const ServiceOptions &o = m_context.options();
    const QString current = req.query.queryItemValue("current", QUrl::FullyDecoded).trimmed();
    // With no `current` given, only the forceUpdate option can force an update, and
    // update_available is false.
    const bool force = o.forceUpdate || (!current.isEmpty() && versionLess(current, o.minVersion));
    return ok({{"latest_version", o.latestVersion},
               {"min_supported_version", o.minVersion},
               {"download_url", o.downloadUrl},
               {"release_notes", o.releaseNotes.isEmpty() ? QJsonValue() : QJsonValue(o.releaseNotes)},
               {"force_update", force},
               {"update_available", !current.isEmpty() && versionLess(current, o.latestVersion)}});
}

} // namespace tuvek::refservice
