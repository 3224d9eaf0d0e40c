#include "Service.h"

#include "Bank.h"
#include "Seed.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace tuvek::refservice {

namespace {

constexpr int kRefreshLifetimeSeconds = 30 * 24 * 3600;
constexpr int kMarketerTokenSeconds = 30 * 24 * 3600;

const QStringList &signupSubjects()
{
    static const QStringList names{"Use of English", "Mathematics", "Biology", "Chemistry", "Physics", "Economics",
                                   "Government", "Christian Religion Studies", "Literature-in-English",
                                   "Islamic Religion Studies", "Commerce", "Principles of Accounts"};
    return names;
}

const QList<QPair<QString, QString>> &modes()
{
    static const QList<QPair<QString, QString>> m{{"timed", "Timed"},
                                                  {"untimed", "Untimed (with solutions)"},
                                                  {"untimed_solution", "Untimed (no solutions)"}};
    return m;
}

bool isMode(const QString &key)
{
    return std::any_of(modes().cbegin(), modes().cend(), [&](const auto &m) { return m.first == key; });
}

Reply json(int status, const QJsonObject &o)
{
    return {status, QJsonDocument(o).toJson(QJsonDocument::Compact)};
}

Reply ok(QJsonObject o = {})
{
    o.insert("success", true);
    return json(200, o);
}

// A refusal inside a 2xx reply: the client reads "message" and "error" and decides.
Reply refusal(const QString &error, const QString &message, QJsonObject extra = {})
{
    extra.insert("success", false);
    extra.insert("error", error);
    extra.insert("message", message);
    return json(200, extra);
}

// A failure status with the envelope's detail object.
Reply failure(int status, const QString &error, const QString &message)
{
    return json(status, {{"success", false}, {"detail", QJsonObject{{"error", error}, {"message", message}}}});
}

Reply badRequest(const QString &message) { return failure(400, "invalid_request", message); }

bool bodyObject(const Request &req, QJsonObject *out, Reply *error)
{
    if (req.body.trimmed().isEmpty()) {
        *out = {};
        return true;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(req.body, &pe);
    if (!doc.isObject()) {
        *error = badRequest(QStringLiteral("The request body must be a JSON object."));
        return false;
    }
    *out = doc.object();
    return true;
}

bool isInteger(const QJsonValue &v)
{
    return v.isDouble() && v.toDouble() == double(v.toInteger());
}

QString iso(const QDateTime &t) { return t.toUTC().toString(Qt::ISODateWithMs); }

double round2(double x) { return qRound64(x * 100.0) / 100.0; }

QString randomHex(int bytes)
{
    QByteArray b(bytes, Qt::Uninitialized);
    for (auto &ch : b)
        ch = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(b.toHex());
}

QList<int> versionParts(const QString &v)
{
    QList<int> parts;
    const QString core = v.section(u'+', 0, 0).section(u'-', 0, 0).trimmed();
    for (const QString &p : core.split(u'.'))
        parts << p.toInt();
    return parts;
}

bool versionLess(const QString &a, const QString &b)
{
    QList<int> x = versionParts(a), y = versionParts(b);
    while (x.size() < y.size())
        x << 0;
    while (y.size() < x.size())
        y << 0;
    return std::lexicographical_compare(x.cbegin(), x.cend(), y.cbegin(), y.cend());
}

bool loopback(const QHostAddress &peer)
{
    if (peer.isLoopback())
        return true;
    bool v4 = false;
    const quint32 ip = peer.toIPv4Address(&v4);
    return v4 && QHostAddress(ip).isLoopback();
}

QString sizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(bytes / 1024.0, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(bytes / (1024.0 * 1024.0), 0, 'f', 1);
}

// Reads `limit` (default, 1 ... 100) and `before_id` from a query; false with a reply for bad values.
bool paging(const QUrlQuery &q, int defaultLimit, int *limit, qint64 *beforeId, Reply *error)
{
    *limit = defaultLimit;
    *beforeId = 0;
    if (q.hasQueryItem("limit")) {
        bool okay = false;
        *limit = q.queryItemValue("limit").toInt(&okay);
        if (!okay || *limit < 1 || *limit > 100) {
            *error = badRequest(QStringLiteral("limit must be a whole number from 1 to 100."));
            return false;
        }
    }
    if (q.hasQueryItem("before_id")) {
        bool okay = false;
        *beforeId = q.queryItemValue("before_id").toLongLong(&okay);
        if (!okay || *beforeId < 1) {
            *error = badRequest(QStringLiteral("before_id must be a positive whole number."));
            return false;
        }
    }
    return true;
}

// Reads "phone" and "password" of a log-in body and checks them against the account `find` returns.
// An unknown phone costs the same hashing as a wrong password, so timing does not reveal accounts.
template <typename Account, typename Find>
Account *checkCredentials(const Request &req, Find &&find, int refusedStatus, Reply *error)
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

} // namespace

Service::Service(ServiceOptions options, QObject *parent)
    : QAbstractHttpServer(parent), m_options(std::move(options))
{
}

QDateTime Service::now() const
{
    return QDateTime::currentDateTimeUtc().addMSecs(m_clockOffsetMs);
}

QString Service::documentsDir() const
{
    return QDir(m_options.dataDir).filePath(QStringLiteral("documents"));
}

bool Service::start(QString *error)
{
    if (!QDir().mkpath(m_options.dataDir)) {
        *error = QStringLiteral("cannot create the data folder %1").arg(m_options.dataDir);
        return false;
    }
    const QString statePath = QDir(m_options.dataDir).filePath(QStringLiteral("state.json"));
    const bool fresh = !QFileInfo::exists(statePath);
    if (!m_store.load(statePath, error))
        return false;
    if (fresh)
        seedAccounts(m_store);
    if (m_options.replaceSessionsAtStart)
        for (auto &c : m_store.candidates)
            ++c.generation;
    if ((fresh || m_options.replaceSessionsAtStart) && !m_store.save()) {
        *error = QStringLiteral("cannot write %1").arg(statePath);
        return false;
    }
    seedDocuments(documentsDir());
    (void)Bank::instance();
    m_sweep = new QTimer(this);
    m_sweep->setInterval(1000);
    connect(m_sweep, &QTimer::timeout, this, &Service::sweep);
    m_sweep->start();
    return true;
}

void Service::persist()
{
    m_store.save();
}

// ----------------------------------------------------------------------------------------- transport

bool Service::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    Request req;
    switch (request.method()) {
    case QHttpServerRequest::Method::Get: req.method = QStringLiteral("GET"); break;
    case QHttpServerRequest::Method::Post: req.method = QStringLiteral("POST"); break;
    default: req.method = QStringLiteral("OTHER"); break;
    }
    req.path = request.url().path(QUrl::FullyEncoded);
    req.query = request.query();
    for (const auto &[name, value] : request.headers())
        req.headers.insert(name.toLower(), value);
    req.body = request.body();
    req.peer = socket->peerAddress();

    const bool api = req.path.startsWith(QLatin1String("/app/")) || req.path.startsWith(QLatin1String("/static/"));
    const Faults::Fate fate = api ? m_faults.decide() : Faults::Fate::Serve;
    static const char *const fateNames[] = {"served", "dropped", "failed", "stalled"};
    if (fate != Faults::Fate::Serve || m_options.verbose)
        std::fprintf(stderr, "[RefService] %s %s: %s\n", qPrintable(req.method), qPrintable(req.path),
                     fateNames[int(fate)]);
    if (fate == Faults::Fate::Drop) {
        socket->abort();
        return true;
    }
    // The request is handled at once (a stalled or slowed reply may still change state, like a real
    // server whose answer is lost); only the reply waits.
    const Reply reply = fate == Faults::Fate::Fail
        ? failure(m_faults.errorStatus(), "service_unavailable", "Service temporarily unavailable.")
        : dispatch(req);
    int delay = api ? m_faults.latencyMs : 0;
    if (fate == Faults::Fate::Stall)
        delay += m_faults.stallMs;
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    auto send = [responder, reply, guard = QPointer<QTcpSocket>(socket)]() {
        if (!guard || guard->state() != QAbstractSocket::ConnectedState)
            return;
        responder->write(reply.body, reply.contentType,
                         static_cast<QHttpServerResponder::StatusCode>(reply.status));
    };
    if (delay > 0)
        QTimer::singleShot(delay, this, send);
    else
        send();
    return true;
}

void Service::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const Reply r = failure(404, "not_found", "Not found.");
    makeResponder(request, socket).write(r.body, r.contentType, QHttpServerResponder::StatusCode::NotFound);
}

Reply Service::dispatch(const Request &req)
{
    using Handler = Reply (Service::*)(const Request &);
    static const QHash<QString, Handler> routes{
        {"POST /app/v1/auth/login", &Service::login},
        {"POST /app/v1/auth/refresh", &Service::refresh},
        {"POST /app/v1/auth/logout", &Service::logout},
        {"GET /app/v1/auth/me", &Service::me},
        {"POST /app/v1/registration/complete-signup", &Service::signup},
        {"GET /app/v1/version", &Service::version},
        {"GET /app/v1/catalog/meta", &Service::catalog},
        {"POST /app/v1/practice/start", &Service::start},
        {"POST /app/v1/practice/demo", &Service::demo},
        {"GET /app/v1/practice/current", &Service::current},
        {"GET /app/v1/practice/pack", &Service::pack},
        {"POST /app/v1/practice/sync", &Service::sync},
        // The three final submissions differ only on the client's side; the service closes the
        // session and records whether it ended early or on time.
        {"POST /app/v1/practice/submit", &Service::finish},
        {"POST /app/v1/practice/done", &Service::finish},
        {"POST /app/v1/practice/force-submit", &Service::finish},
        {"GET /app/v1/practice/review", &Service::review},
        {"GET /app/v1/results", &Service::results},
        {"GET /app/v1/documents", &Service::documents},
        {"POST /app/v1/marketer/login", &Service::marketerLogin},
        {"POST /app/v1/marketer/register", &Service::marketerRegister},
        {"GET /app/v1/marketer/status", &Service::marketerStatus},
        {"GET /_control/faults", &Service::control},
        {"POST /_control/faults", &Service::control},
    };
    const QString &p = req.path;
    if (req.method == QLatin1String("GET")) {
        if (p == QLatin1String("/app/v1/notifications/inbox"))
            return inbox(req, false);
        if (p == QLatin1String("/app/v1/notifications/marketer-inbox"))
            return inbox(req, true);
        static const QString docPrefix = QStringLiteral("/app/v1/documents/");
        if (p.startsWith(docPrefix))
            return document(req, p.mid(docPrefix.size()));
        if (p.startsWith(QLatin1String("/static/")))
            return staticFile(p.mid(8));
    }
    if (const auto it = routes.constFind(req.method + u' ' + p); it != routes.cend())
        return (this->*(*it))(req);
    for (const QString &m : {QStringLiteral("GET"), QStringLiteral("POST")})
        if (m != req.method && routes.contains(m + u' ' + p))
            return failure(405, "method_not_allowed", QStringLiteral("Use %1 for this address.").arg(m));
    return failure(404, "not_found", "Not found.");
}

// ------------------------------------------------------------------------------------------- identity

QString Service::issueToken(const QString &kind, qint64 owner, int generation, int lifetimeSeconds)
{
    const QString token = randomHex(32);
    m_store.tokens.insert(Store::digest(token), {kind, owner, generation, now().addSecs(lifetimeSeconds)});
    return token;
}

static QString bearer(const Request &req)
{
    const QByteArray h = req.headers.value("authorization");
    if (!h.startsWith("Bearer "))
        return {};
    return QString::fromLatin1(h.mid(7)).trimmed();
}

Candidate *Service::authenticate(const Request &req, Reply *refusalReply)
{
    const QString token = bearer(req);
    if (token.isEmpty()) {
        *refusalReply = failure(401, "not_authenticated", "Please log in to continue.");
        return nullptr;
    }
    const auto it = m_store.tokens.constFind(Store::digest(token));
    if (it == m_store.tokens.cend() || it->kind != QLatin1String("access")) {
        *refusalReply = failure(401, "token_invalid", "Session expired. Please log in again.");
        return nullptr;
    }
    Candidate *c = m_store.candidateById(it->owner);
    if (!c) {
        *refusalReply = failure(401, "session_invalid", "Your session has ended. Please log in again.");
        return nullptr;
    }
    if (it->generation != c->generation) {
        *refusalReply = failure(401, "session_replaced",
                                "Your account was signed in on another device. Please log in again.");
        return nullptr;
    }
    if (it->expires <= now()) {
        *refusalReply = failure(401, "token_expired", "Session expired. Please log in again.");
        return nullptr;
    }
    return c;
}

Marketer *Service::authenticateMarketer(const Request &req)
{
    const QString token = bearer(req);
    if (token.isEmpty())
        return nullptr;
    const auto it = m_store.tokens.constFind(Store::digest(token));
    if (it == m_store.tokens.cend() || it->kind != QLatin1String("marketer_access") || it->expires <= now())
        return nullptr;
    return m_store.marketerById(it->owner);
}

Service::Owner Service::practiceOwner(const Request &req, bool post, Reply *refusalReply)
{
    const QString key = post ? QString::fromUtf8(req.headers.value("x-demo-session")).trimmed()
                             : req.query.queryItemValue("demo_session", QUrl::FullyDecoded).trimmed();
    Owner o;
    if (!key.isEmpty()) {
        o.guestDigest = Store::digest(key);
        return o;
    }
    if (Candidate *c = authenticate(req, refusalReply))
        o.candidateId = c->id;
    return o;
}

// -------------------------------------------------------------------------------------------- accounts

QJsonObject Service::userJson(const Candidate &c) const
{
    return {{"id", c.id}, {"telegram_id", c.telegramId}, {"full_name", c.fullName},
            {"phone_number", c.phone.isEmpty() ? QJsonValue() : QJsonValue(c.phone)},
            {"subject_combination", QJsonArray::fromStringList(c.subjects)}, {"exam_year", c.examYear},
            {"status", c.status},
            {"is_marketer", const_cast<Store &>(m_store).marketerByPhone(c.phone) != nullptr}};
}

Reply Service::login(const Request &req)
{
    Reply err;
    Candidate *c = checkCredentials<Candidate>(
        req, [this](const QString &phone) { return m_store.candidateByPhone(phone); }, 401, &err);
    if (!c)
        return err;
    ++c->generation; // tokens of every earlier log-in now answer "session_replaced"
    QJsonObject reply = candidateTokens(*c);
    reply.insert("user", userJson(*c));
    persist();
    return ok(reply);
}

QJsonObject Service::candidateTokens(const Candidate &c)
{
    return {{"access_token", issueToken("access", c.id, c.generation, m_options.tokenLifetimeSeconds)},
            {"refresh_token", issueToken("refresh", c.id, c.generation, kRefreshLifetimeSeconds)},
            {"token_type", "bearer"}, {"expires_in", m_options.tokenLifetimeSeconds}};
}

QJsonObject Service::marketerTokens(const Marketer &m)
{
    return {{"access_token", issueToken("marketer_access", m.id, 0, kMarketerTokenSeconds)},
            {"refresh_token", issueToken("marketer_refresh", m.id, 0, kMarketerTokenSeconds * 3)},
            {"marketer", marketerJson(m)}};
}

Reply Service::refresh(const Request &req)
{
    QJsonObject body;
    Reply err;
    if (!bodyObject(req, &body, &err))
        return err;
    const auto it = m_store.tokens.constFind(Store::digest(body.value("refresh_token").toString()));
    if (!body.value("refresh_token").isString() || it == m_store.tokens.cend()
        || it->kind != QLatin1String("refresh"))
        return failure(401, "session_invalid", "Your session has ended. Please log in again.");
    Candidate *c = m_store.candidateById(it->owner);
    if (!c || it->expires <= now())
        return failure(401, "session_invalid", "Your session has ended. Please log in again.");
    if (it->generation != c->generation)
        return failure(401, "session_replaced", "Your account was signed in on another device. Please log in again.");
    const QString access = issueToken("access", c->id, c->generation, m_options.tokenLifetimeSeconds);
    persist();
    return ok({{"access_token", access}, {"token_type", "bearer"}, {"expires_in", m_options.tokenLifetimeSeconds}});
}

Reply Service::logout(const Request &req)
{
    Reply err;
    if (Candidate *c = authenticate(req, &err)) {
        const int generation = c->generation;
        const qint64 id = c->id;
        m_store.tokens.removeIf([&](const auto &t) {
            return t.value().owner == id && t.value().generation == generation
                && (t.value().kind == QLatin1String("access") || t.value().kind == QLatin1String("refresh"));
        });
        persist();
    }
    return ok({{"message", "Logged out."}});
}

Reply Service::me(const Request &req)
{
    Reply err;
    Candidate *c = authenticate(req, &err);
    return c ? ok({{"user", userJson(*c)}}) : err;
}

Reply Service::signup(const Request &req)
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
    if (normalisePhone(phone).size() < 7)
        return invalid(QStringLiteral("Please enter a valid phone number."));
    if (!body.value("password").isString() || password.size() < 6)
        return invalid(QStringLiteral("Password must be at least 6 characters."));
    QStringList subjects;
    for (const auto &v : body.value("subject_combination").toArray())
        if (v.isString() && signupSubjects().contains(v.toString()) && !subjects.contains(v.toString()))
            subjects << v.toString();
    if (!body.value("subject_combination").isArray() || subjects.size() != 4
        || body.value("subject_combination").toArray().size() != 4)
        return invalid(QStringLiteral("Please choose exactly 4 different subjects from the list."));
    const QJsonValue year = body.value("exam_year");
    if (!isInteger(year) || year.toInt() < 2020 || year.toInt() > 2030)
        return invalid(QStringLiteral("Exam year must be between 2020 and 2030."));
    if (m_store.candidateByPhone(phone))
        return failure(409, "phone_taken", "An account with this phone number already exists. Please log in.");
    Candidate c;
    c.id = m_store.nextCandidateId++;
    c.telegramId = QStringLiteral("tg-%1").arg(c.id);
    c.fullName = name;
    c.phone = phone;
    c.subjects = subjects;
    c.examYear = year.toInt();
    c.status = QStringLiteral("active");
    c.password = PasswordHash::make(password);
    c.generation = 1;
    m_store.candidates.append(c);
    QJsonObject reply = candidateTokens(c);
    reply.insert("user", userJson(c));
    reply.insert("message", "Your account is now active.");
    persist();
    return ok(reply);
}

Reply Service::version(const Request &req)
{
    const QString current = req.query.queryItemValue("current", QUrl::FullyDecoded).trimmed();
    const bool force = m_options.forceUpdate || (!current.isEmpty() && versionLess(current, m_options.minVersion));
    return ok({{"latest_version", m_options.latestVersion},
               {"min_supported_version", m_options.minVersion},
               {"download_url", m_options.downloadUrl},
               {"release_notes", m_options.releaseNotes.isEmpty() ? QJsonValue() : QJsonValue(m_options.releaseNotes)},
               {"force_update", force},
               {"update_available", !current.isEmpty() && versionLess(current, m_options.latestVersion)}});
}

Reply Service::catalog(const Request &)
{
    const Bank &bank = Bank::instance();
    QJsonObject years;
    for (const QString &s : bank.subjects()) {
        QJsonArray list;
        for (int y : bank.yearsFor(s))
            list.append(y);
        years.insert(s, list);
    }
    QJsonArray sets;
    for (const auto &s : bank.practiceSets())
        sets.append(QJsonObject{{"id", s.id}, {"name", s.name},
                                {"description", s.description.isEmpty() ? QJsonValue() : QJsonValue(s.description)}});
    QJsonArray modeList;
    for (const auto &[key, label] : modes())
        modeList.append(QJsonObject{{"key", key}, {"label", label}});
    return ok({{"subjects", QJsonArray::fromStringList(bank.subjects())}, {"years_by_subject", years},
               {"practice_sets", sets}, {"modes", modeList}});
}

// -------------------------------------------------------------------------------------------- practice

Session *Service::ownedSession(const Owner &owner, const QString &id)
{
    Session *s = m_store.sessionById(id);
    return s && owner.owns(*s) ? s : nullptr;
}

Session *Service::openSession(const Owner &owner)
{
    for (auto &s : m_store.sessions) {
        if (s.completed || !owner.owns(s))
            continue;
        if (closeIfExpired(s)) {
            persist();
            continue;
        }
        return &s;
    }
    return nullptr;
}

Session *Service::lastFinishedSession(const Owner &owner)
{
    Session *best = nullptr;
    for (auto &s : m_store.sessions)
        if (s.completed && owner.owns(s) && (!best || s.endedAt >= best->endedAt))
            best = &s;
    return best;
}

bool Service::closeIfExpired(Session &s)
{
    if (s.completed || !s.timed())
        return false;
    if (now() <= s.deadline().addSecs(m_options.graceSeconds))
        return false;
    close(s, false, true);
    return true;
}

void Service::close(Session &s, bool early, bool expired)
{
    s.completed = true;
    s.endedAt = expired && s.timed() ? std::min(now(), s.deadline()) : now();
    s.submittedEarly = early;
    s.timeExpired = expired;
}

void Service::sweep()
{
    bool changed = false;
    for (auto &s : m_store.sessions)
        changed = closeIfExpired(s) || changed;
    const QDateTime cutoff = now().addDays(-7);
    const auto before = m_store.tokens.size();
    m_store.tokens.removeIf([&](const auto &t) { return t.value().expires < cutoff; });
    if (changed || before != m_store.tokens.size())
        persist();
}

QJsonObject Service::packJson(const Session &s, const QString &subject) const
{
    QJsonArray questions;
    const bool reveal = s.mode == QLatin1String("untimed");
    for (int id : s.packs.value(subject))
        questions.append(Bank::instance().packQuestion(id, reveal));
    return {{"subject", subject}, {"questions", questions}};
}

QJsonObject Service::questionJson(const Session &s) const
{
    const QList<int> ids = s.packs.value(s.subject);
    const int index = std::clamp(s.index, 0, std::max(0, int(ids.size()) - 1));
    QJsonObject q{{"subject", s.subject}, {"subject_names", QJsonArray::fromStringList(s.order)}, {"mode", s.mode},
                  {"question_number", index + 1}, {"total_questions", int(ids.size())},
                  {"exam_duration_minutes", s.durationMinutes}, {"session_started_at", iso(s.startedAt)},
                  {"server_now", iso(now())}};
    if (!ids.isEmpty()) {
        const QJsonObject pq = Bank::instance().packQuestion(ids.at(index), false);
        q.insert("id", pq.value("id"));
        q.insert("question_text", pq.value("question_text"));
        q.insert("options", pq.value("options"));
    }
    return q;
}

QJsonObject Service::localJson(const Session &s) const
{
    QJsonObject answers;
    for (auto it = s.answers.cbegin(); it != s.answers.cend(); ++it)
        answers.insert(QString::number(it.key()), QJsonObject{{"letter", it->letter}, {"at", it->at}});
    return {{"session_id", s.id}, {"current_subject", s.subject},
            {"subject_order", QJsonArray::fromStringList(s.order)},
            {"subjects_completed", QJsonArray::fromStringList(s.completedSubjects)},
            {"current_question_index", s.index}, {"mode", s.mode},
            {"clock", QJsonObject{{"session_started_at", iso(s.startedAt)}, {"server_now", iso(now())},
                                  {"exam_duration_minutes", s.durationMinutes}}},
            {"answers", answers}};
}

QJsonObject Service::startReply(const Session &s, const QString &guestKey) const
{
    QJsonObject o{{"session_id", s.id}, {"is_guest", s.guest()}, {"question", questionJson(s)},
                  {"pack", packJson(s, s.subject)}, {"local", localJson(s)},
                  {"message", "Practice started."}};
    if (!guestKey.isEmpty())
        o.insert("session_key", guestKey);
    return o;
}

Reply Service::start(const Request &req)
{
    Reply err;
    Candidate *c = authenticate(req, &err);
    if (!c)
        return err;
    QJsonObject body;
    if (!bodyObject(req, &body, &err))
        return err;
    const Bank &bank = Bank::instance();
    const QString mode = body.value("mode").toString();
    const QString subject = body.value("subject").toString();
    const QString type = body.value("question_type").toString();
    if (!isMode(mode))
        return refusal("invalid_request", QStringLiteral("Choose a practice mode."));
    if (!bank.subjects().contains(subject))
        return refusal("no_questions", QStringLiteral("No questions are available for %1 yet.").arg(subject));
    if (type != QLatin1String("government") && type != QLatin1String("practice"))
        return refusal("invalid_request", QStringLiteral("Choose past questions or a practice set."));
    const bool government = type == QLatin1String("government");
    const QJsonValue year = body.value("year"), setId = body.value("practice_set_id");
    if (government && !isInteger(year))
        return refusal("invalid_request", QStringLiteral("Choose a year."));
    if (!government && (!isInteger(setId) || !bank.hasSet(setId.toInt())))
        return refusal("invalid_request", QStringLiteral("Choose a practice set."));
    if (openSession({c->id, {}}))
        return refusal("active_session", QStringLiteral("You already have an unfinished practice session."));

    // A timed examination covers four subjects: the chosen one first, then the candidate's others.
    QStringList order{subject};
    if (mode == QLatin1String("timed")) {
        for (const QString &s : c->subjects + bank.subjects())
            if (order.size() < 4 && bank.subjects().contains(s) && !order.contains(s))
                order << s;
    }
    Session s;
    for (const QString &sub : std::as_const(order)) {
        QList<int> ids = government ? bank.questionIds(sub, year.toInt()) : bank.setQuestionIds(sub, setId.toInt());
        if (ids.isEmpty() && government && sub != subject && !bank.yearsFor(sub).isEmpty())
            ids = bank.questionIds(sub, bank.yearsFor(sub).first());
        if (ids.isEmpty() && sub == subject)
            return refusal("no_questions", government
                ? QStringLiteral("No past questions are available for %1 in %2.").arg(subject).arg(year.toInt())
                : QStringLiteral("This practice set has no %1 questions.").arg(subject));
        if (!ids.isEmpty()) {
            s.order << sub;
            s.packs.insert(sub, ids);
        }
    }
    s.id = QStringLiteral("ps_") + randomHex(8);
    s.candidateId = c->id;
    s.mode = mode;
    s.questionType = type;
    s.year = government ? year.toInt() : 0;
    s.practiceSetId = government ? 0 : setId.toInt();
    s.subject = subject;
    s.startedAt = now();
    s.durationMinutes = mode == QLatin1String("timed") ? m_options.examMinutes : 0;
    m_store.sessions.append(s);
    persist();
    return ok(startReply(s, {}));
}

Reply Service::demo(const Request &req)
{
    QJsonObject body;
    Reply err;
    if (!bodyObject(req, &body, &err))
        return err;
    const QString mode = body.value("mode").toString();
    if (!isMode(mode))
        return refusal("invalid_request", QStringLiteral("Choose a demo mode."));
    QString key = QString::fromUtf8(req.headers.value("x-demo-session")).trimmed();
    if (!key.isEmpty() && m_store.guestKeys.contains(Store::digest(key))) {
        if (openSession({0, Store::digest(key)}))
            return refusal("active_session", QStringLiteral("You already have an unfinished demo. Resume it to continue."));
    } else {
        key = randomHex(24); // unknown or no key: hand out a fresh one
        m_store.guestKeys << Store::digest(key);
    }
    const Bank &bank = Bank::instance();
    Session s;
    s.id = QStringLiteral("ds_") + randomHex(8);
    s.guestKeyDigest = Store::digest(key);
    s.mode = mode;
    s.questionType = QStringLiteral("government");
    s.year = bank.demoYear();
    s.order = {bank.demoSubject()};
    s.packs.insert(bank.demoSubject(), bank.questionIds(bank.demoSubject(), bank.demoYear()));
    s.subject = bank.demoSubject();
    s.startedAt = now();
    s.durationMinutes = mode == QLatin1String("timed") ? m_options.demoMinutes : 0;
    m_store.sessions.append(s);
    persist();
    return ok(startReply(s, key));
}

Session *Service::openTarget(const Request &req, Reply *refusalReply)
{
    const Owner owner = practiceOwner(req, false, refusalReply);
    if (!owner.valid())
        return nullptr;
    Session *s = openSession(owner);
    if (!s)
        *refusalReply = refusal("no_active_session", QStringLiteral("There is no active practice session."));
    return s;
}

Reply Service::current(const Request &req)
{
    Reply err;
    Session *s = openTarget(req, &err);
    if (!s)
        return err;
    const QJsonObject session{{"session_id", s->id}, {"is_completed", false}, {"subject", s->subject},
                              {"question_number", s->index + 1},
                              {"total_questions", int(s->packs.value(s->subject).size())}, {"mode", s->mode}};
    return ok({{"session_id", s->id}, {"is_guest", s->guest()}, {"session", session},
               {"question", questionJson(*s)}, {"pack", packJson(*s, s->subject)}, {"local", localJson(*s)}});
}

Reply Service::pack(const Request &req)
{
    Reply err;
    Session *s = openTarget(req, &err);
    if (!s)
        return err;
    // Form-style "+" for a space is accepted too (no subject name holds a "+").
    const QString subject = req.query.queryItemValue("subject", QUrl::FullyDecoded).replace(u'+', u' ');
    if (!s->order.contains(subject))
        return refusal("unknown_subject", QStringLiteral("'%1' is not part of this practice.").arg(subject));
    return ok({{"session_id", s->id}, {"pack", packJson(*s, subject)}});
}

int Service::mergeProgress(Session &s, const QJsonObject &body)
{
    int changed = 0;
    for (const auto &v : body.value("answers").toArray()) {
        const QJsonObject a = v.toObject();
        const QJsonValue qid = a.value("question_id");
        const QString letter = a.value("answer").toString();
        const QString at = a.value("client_answered_at").toString();
        if (!isInteger(qid) || !a.value("answer").isString() || !a.value("client_answered_at").isString())
            continue;
        const int id = qid.toInt();
        const bool inSession = std::any_of(s.packs.cbegin(), s.packs.cend(), [id](const QList<int> &p) { return p.contains(id); });
        const BankQuestion *q = Bank::instance().question(id);
        if (!inSession || !q
            || std::none_of(q->options.cbegin(), q->options.cend(), [&](const auto &o) { return o.first == letter; }))
            continue;
        const auto it = s.answers.constFind(id);
        if (it != s.answers.cend() && it->at >= at)
            continue; // the same answer again, or an older one: the later answer time wins
        if (it == s.answers.cend() || it->letter != letter || it->at != at) {
            s.answers.insert(id, {letter, at});
            ++changed;
        }
    }
    const QJsonObject pos = body.value("position").toObject();
    if (!pos.isEmpty()) {
        const QString subject = pos.value("subject").toString();
        if (s.order.contains(subject)) {
            const int size = int(s.packs.value(subject).size());
            const int index = std::clamp(pos.value("question_index").toInt(), 0, std::max(0, size - 1));
            QStringList completed;
            for (const auto &v : pos.value("subjects_completed").toArray())
                if (s.order.contains(v.toString()) && !completed.contains(v.toString()))
                    completed << v.toString();
            if (subject != s.subject || index != s.index || completed != s.completedSubjects) {
                s.subject = subject;
                s.index = index;
                s.completedSubjects = completed;
                ++changed;
            }
        }
    }
    return changed;
}

Session *Service::progressTarget(const Request &req, QJsonObject *body, Reply *refusalReply)
{
    const Owner owner = practiceOwner(req, true, refusalReply);
    if (!owner.valid() || !bodyObject(req, body, refusalReply))
        return nullptr;
    Session *s = ownedSession(owner, body->value("session_id").toString());
    if (!s) {
        *refusalReply = refusal("session_not_found", QStringLiteral("This practice session was not found."));
        return nullptr;
    }
    if (closeIfExpired(*s))
        persist();
    return s;
}

Reply Service::sync(const Request &req)
{
    Reply err;
    QJsonObject body;
    Session *s = progressTarget(req, &body, &err);
    if (!s)
        return err;
    if (s->completed)
        return refusal("session_completed", QStringLiteral("This practice session has already ended."),
                       {{"session_id", s->id}, {"results", resultsJson(*s)}});
    const int changed = mergeProgress(*s, body);
    if (changed > 0)
        persist();
    QJsonArray remaining;
    for (const QString &sub : std::as_const(s->order))
        if (!s->completedSubjects.contains(sub))
            remaining.append(sub);
    return ok({{"session_id", s->id}, {"changes", changed}, {"answers_held", int(s->answers.size())},
               {"completed_subjects", int(s->completedSubjects.size())}, {"total_subjects", int(s->order.size())},
               {"remaining_subjects", remaining}});
}

Reply Service::finish(const Request &req)
{
    Reply err;
    QJsonObject body;
    Session *s = progressTarget(req, &body, &err);
    if (!s)
        return err;
    if (s->completed)
        return ok({{"session_id", s->id}, {"already_submitted", true},
                   {"message", "This practice session was already submitted."}, {"results", resultsJson(*s)}});
    mergeProgress(*s, body);
    const bool expired = s->timed() && now() > s->deadline();
    const bool allDone = std::all_of(s->order.cbegin(), s->order.cend(),
                                     [&](const QString &sub) { return s->completedSubjects.contains(sub); });
    close(*s, !allDone && !expired, expired);
    persist();
    return ok({{"session_id", s->id}, {"message", "Your practice has been submitted."}, {"results", resultsJson(*s)}});
}

QJsonObject Service::resultsJson(const Session &s) const
{
    const Bank &bank = Bank::instance();
    QJsonArray perSubject, attempted;
    int totalCorrect = 0, totalIncorrect = 0, totalUnanswered = 0, totalQuestions = 0;
    double aggregate = 0;
    for (const QString &sub : s.order) {
        int correct = 0, incorrect = 0, unanswered = 0, total = 0;
        bool any = false;
        for (int id : s.packs.value(sub)) {
            const BankQuestion *q = bank.question(id);
            const auto a = s.answers.constFind(id);
            any = any || a != s.answers.cend();
            if (!q || q->correctAnswer.isEmpty())
                continue; // withdrawn key: not scored
            ++total;
            if (a == s.answers.cend())
                ++unanswered;
            else if (a->letter == q->correctAnswer)
                ++correct;
            else
                ++incorrect;
        }
        const double score = total > 0 ? round2(correct * 100.0 / total) : 0.0;
        if (any)
            attempted.append(sub);
        perSubject.append(QJsonObject{
            {"subject", sub}, {"correct", correct}, {"incorrect", incorrect}, {"unanswered", unanswered},
            {"total", total}, {"score", score},
            {"status", s.completedSubjects.contains(sub) ? "completed" : (any ? "attempted" : "not_attempted")}});
        totalCorrect += correct;
        totalIncorrect += incorrect;
        totalUnanswered += unanswered;
        totalQuestions += total;
        aggregate += score;
    }
    return {{"per_subject", perSubject}, {"total_correct", totalCorrect}, {"total_incorrect", totalIncorrect},
            {"total_unanswered", totalUnanswered}, {"total_questions", totalQuestions}, {"mode", s.mode},
            {"attempted_subjects", attempted},
            {"completed_subjects", QJsonArray::fromStringList(s.completedSubjects)},
            {"aggregate", round2(aggregate)}, {"total_subjects", int(s.order.size())}};
}

Reply Service::review(const Request &req)
{
    Reply err;
    const Owner owner = practiceOwner(req, false, &err);
    if (!owner.valid())
        return err;
    Session *s = lastFinishedSession(owner);
    if (!s)
        return refusal("no_finished_session", QStringLiteral("There is no finished practice to review."));
    const Bank &bank = Bank::instance();
    QJsonArray items;
    int incorrect = 0, unanswered = 0;
    for (const QString &sub : std::as_const(s->order)) {
        for (int id : s->packs.value(sub)) {
            const BankQuestion *q = bank.question(id);
            if (!q || q->correctAnswer.isEmpty())
                continue;
            const auto a = s->answers.constFind(id);
            if (a != s->answers.cend() && a->letter == q->correctAnswer)
                continue;
            const bool missed = a != s->answers.cend();
            (missed ? incorrect : unanswered)++;
            items.append(QJsonObject{
                {"question_id", id}, {"subject", sub}, {"question_text", q->text},
                {"options", bank.packQuestion(id, false).value("options")},
                {"user_answer", missed ? a->letter : QString()}, {"correct_answer", q->correctAnswer},
                {"explanation", q->explanation.isEmpty() ? QStringLiteral("No explanation available.") : q->explanation},
                {"status", missed ? "missed" : "unanswered"}});
        }
    }
    return ok({{"session_id", s->id},
               {"review", QJsonObject{{"session_id", s->id}, {"to_review_list", items},
                                      {"total_incorrect", incorrect}, {"total_unanswered", unanswered}}}});
}

// ---------------------------------------------------------------------- history, messages, documents

Reply Service::results(const Request &req)
{
    Reply err;
    Candidate *c = authenticate(req, &err);
    if (!c)
        return err;
    int limit = 20;
    qint64 unused = 0;
    if (!paging(req.query, 20, &limit, &unused, &err))
        return err;
    QList<const Session *> done;
    for (const auto &s : m_store.sessions)
        if (s.completed && s.candidateId == c->id)
            done << &s;
    std::sort(done.begin(), done.end(), [](const Session *a, const Session *b) { return a->endedAt > b->endedAt; });
    QJsonArray sessions;
    for (const Session *s : done.mid(0, limit)) {
        const QJsonObject r = resultsJson(*s);
        QJsonArray per;
        for (const auto &v : r.value("per_subject").toArray()) {
            const QJsonObject o = v.toObject();
            per.append(QJsonObject{{"subject", o.value("subject")}, {"correct", o.value("correct")},
                                   {"total", o.value("total")}, {"score", o.value("score")}});
        }
        sessions.append(QJsonObject{
            {"session_id", s->id}, {"mode", s->mode}, {"started_at", iso(s->startedAt)}, {"ended_at", iso(s->endedAt)},
            {"duration_seconds", qint64(std::max<qint64>(0, s->startedAt.secsTo(s->endedAt)))},
            {"submitted_early", s->submittedEarly}, {"time_expired", s->timeExpired}, {"per_subject", per},
            {"total_correct", r.value("total_correct")}, {"total_questions", r.value("total_questions")},
            {"aggregate", r.value("aggregate")}});
    }
    return ok({{"sessions", sessions}});
}

Reply Service::inbox(const Request &req, bool marketer)
{
    Reply err;
    if (marketer) {
        // Never 401 here: the client would spend the candidate's refresh token on a marketer request.
        if (!authenticateMarketer(req))
            return failure(403, "marketer_not_found", "Please log in as a marketer to view messages.");
    } else if (!authenticate(req, &err)) {
        return err;
    }
    int limit = 30;
    qint64 beforeId = 0;
    if (!paging(req.query, 30, &limit, &beforeId, &err))
        return err;
    const QJsonArray all = marketer ? marketerMessages() : candidateMessages();
    QJsonArray items;
    qint64 next = 0;
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
        const qint64 id = all.at(i).toObject().value("id").toInteger();
        if (beforeId && id >= beforeId)
            continue;
        if (items.size() == limit) {
            next = items.last().toObject().value("id").toInteger();
            break;
        }
        items.append(all.at(i));
    }
    return ok({{"items", items}, {"next_before_id", next ? QJsonValue(next) : QJsonValue()}});
}

Reply Service::documents(const Request &req)
{
    Reply err;
    if (!authenticate(req, &err))
        return err;
    QJsonArray list;
    const QDir dir(documentsDir());
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (fi.isSymLink() || fi.fileName().startsWith(u'.'))
            continue;
        list.append(QJsonObject{{"filename", fi.fileName()}, {"file_size", fi.size()},
                                {"file_size_formatted", sizeText(fi.size())},
                                {"is_syllabus", fi.fileName().contains(QLatin1String("syllabus"), Qt::CaseInsensitive)}});
    }
    return ok({{"documents", list}});
}

Reply Service::document(const Request &req, const QString &encodedName)
{
    Reply err;
    if (!authenticate(req, &err))
        return err;
    // The name must be one plain file name of the documents folder. Anything that could point
    // elsewhere (separators, "..", a drive or an absolute path, in any encoding) is refused before
    // the file system is touched.
    const QString name = QUrl::fromPercentEncoding(encodedName.toUtf8());
    static const QRegularExpression forbidden(QStringLiteral(R"([/\\:\x00-\x1f]|\.\.)"));
    if (encodedName.contains(u'/') || name.isEmpty() || name.startsWith(u'.') || forbidden.match(name).hasMatch())
        return failure(400, "invalid_document_name", "That document name is not allowed.");
    const QDir dir(documentsDir());
    const QFileInfo fi(dir.filePath(name));
    const bool listed = dir.entryList(QDir::Files | QDir::NoDotAndDotDot).contains(name);
    if (!listed || fi.isSymLink() || fi.canonicalPath() != QFileInfo(dir.absolutePath()).canonicalFilePath())
        return failure(404, "document_not_found", "Not found.");
    QFile f(fi.filePath());
    if (!f.open(QIODevice::ReadOnly))
        return failure(404, "document_not_found", "Not found.");
    const QString suffix = fi.suffix().toLower();
    const QByteArray type = suffix == QLatin1String("pdf") ? "application/pdf"
        : suffix == QLatin1String("txt")                   ? "text/plain; charset=utf-8"
                                                           : "application/octet-stream";
    return {200, f.readAll(), type};
}

Reply Service::staticFile(const QString &encodedName)
{
    static const QRegularExpression safe(QStringLiteral(R"(^[A-Za-z0-9_-]+\.png$)"));
    QFile f(QStringLiteral(":/refservice/static/") + encodedName);
    if (!safe.match(encodedName).hasMatch() || !f.open(QIODevice::ReadOnly))
        return failure(404, "not_found", "Not found.");
    return {200, f.readAll(), "image/png"};
}

// ------------------------------------------------------------------------------------------- marketers

QJsonObject Service::marketerJson(const Marketer &m) const
{
    return {{"id", m.id}, {"name", m.name}, {"phone_number", m.phone},
            {"telegram_id", m.telegramId.isEmpty() ? QJsonValue() : QJsonValue(m.telegramId)},
            {"status_label", m.statusLabel}, {"referral_code", m.referralCode},
            {"referral_link", m_options.referralBase + m.referralCode}};
}

Reply Service::marketerLogin(const Request &req)
{
    // 403 rather than 401 for wrong credentials: this request may carry the candidate's token, and a
    // 401 would make the client refresh (or end) the candidate's sign-in.
    Reply err;
    const Marketer *m = checkCredentials<Marketer>(
        req, [this](const QString &phone) { return m_store.marketerByPhone(phone); }, 403, &err);
    if (!m)
        return err;
    const QJsonObject reply = marketerTokens(*m);
    persist();
    return ok(reply);
}

Reply Service::marketerRegister(const Request &req)
{
    QJsonObject body;
    Reply err;
    if (!bodyObject(req, &body, &err))
        return err;
    const QString name = body.value("name").toString().trimmed();
    const QString phone = body.value("phone").toString().trimmed();
    const QString password = body.value("password").toString();
    const QString referrerPhone = body.value("referrer_phone").toString().trimmed();
    if (name.isEmpty())
        return badRequest(QStringLiteral("Please enter your name."));
    if (normalisePhone(phone).size() < 7)
        return badRequest(QStringLiteral("Please enter a valid phone number."));
    if (password.size() < 6)
        return badRequest(QStringLiteral("Password must be at least 6 characters."));
    if (m_store.marketerByPhone(phone))
        return failure(409, "phone_taken", "A marketer with this phone number already exists. Please log in.");
    Marketer *referrer = nullptr;
    if (!referrerPhone.isEmpty() && !(referrer = m_store.marketerByPhone(referrerPhone)))
        return badRequest(QStringLiteral("No marketer is registered with the referrer's phone number."));
    Marketer m;
    m.id = m_store.nextMarketerId++;
    m.name = name;
    m.phone = phone;
    m.statusLabel = QStringLiteral("New marketer");
    m.referralCode = QStringLiteral("TVK%1").arg(m.id, 4, 10, QLatin1Char('0'));
    m.referrerId = referrer ? referrer->id : 0;
    m.password = PasswordHash::make(password);
    if (referrer)
        referrer->recent.prepend(QJsonObject{{"product", "Referral of a marketer"},
                                             {"date", now().date().toString(Qt::ISODate)},
                                             {"nature", "Indirect"}, {"amount", 500}});
    m_store.marketers.append(m);
    const QJsonObject reply = marketerTokens(m);
    persist();
    return ok(reply);
}

Reply Service::marketerStatus(const Request &req)
{
    const Marketer *m = authenticateMarketer(req);
    if (!m)
        return failure(404, "marketer_not_found", "No marketer account was found for this session.");
    double earned = 0, direct = 0, indirect = 0;
    int sales = 0;
    for (const auto &v : m->recent) {
        const QJsonObject e = v.toObject();
        const double amount = e.value("amount").toDouble();
        earned += amount;
        if (e.value("nature").toString() == QLatin1String("Direct")) {
            direct += amount;
            ++sales;
        } else {
            indirect += amount;
        }
    }
    return ok({{"marketer", marketerJson(*m)},
               {"statement", QJsonObject{{"total_earned", earned}, {"total_paid", m->totalPaid},
                                         {"balance", earned - m->totalPaid}, {"direct_earned", direct},
                                         {"indirect_earned", indirect}, {"sales_count", sales},
                                         {"recent", m->recent}}}});
}

// --------------------------------------------------------------------------------------------- control

Reply Service::control(const Request &req)
{
    if (!loopback(req.peer))
        return failure(403, "forbidden", "The control endpoint answers only on the loopback interface.");
    // A web page in a local browser must not reach it either: the Host must name a loopback address
    // (no DNS rebinding), and changes need a JSON content type (which a cross-site form cannot send
    // without a preflight that this service never grants).
    const QString host = QString::fromLatin1(req.headers.value("host"));
    const QString hostName = host.startsWith(u'[') ? host.section(u']', 0, 0).mid(1) : host.section(u':', 0, 0);
    if (hostName != QLatin1String("localhost") && !loopback(QHostAddress(hostName)))
        return failure(403, "forbidden", "The control endpoint answers only to loopback host names.");
    if (req.method == QLatin1String("POST")
        && !req.headers.value("content-type").toLower().startsWith("application/json"))
        return failure(415, "unsupported_media_type", "Send the control request as application/json.");
    if (req.method == QLatin1String("POST")) {
        QJsonObject body;
        Reply err;
        if (!bodyObject(req, &body, &err))
            return err;
        static const QStringList known{"latency_ms", "drop_fraction", "error_fraction", "stall_fraction", "stall_ms",
                                       "seed", "token_lifetime_seconds", "force_update", "replace_sessions",
                                       "advance_clock_seconds", "reset"};
        for (auto it = body.begin(); it != body.end(); ++it)
            if (!known.contains(it.key()))
                return badRequest(QStringLiteral("Unknown control key: %1").arg(it.key()));
        // Everything is checked before anything changes, so a bad request changes nothing.
        Faults next = body.value("reset").toBool() ? Faults() : m_faults;
        QString error;
        if (!next.apply(body, &error))
            return badRequest(error);
        const QJsonValue lifetime = body.value("token_lifetime_seconds");
        if (body.contains("token_lifetime_seconds") && (!isInteger(lifetime) || lifetime.toInt() < 1))
            return badRequest(QStringLiteral("token_lifetime_seconds must be a whole number of at least 1."));
        for (const char *flag : {"force_update", "replace_sessions", "reset"})
            if (body.contains(flag) && !body.value(flag).isBool())
                return badRequest(QStringLiteral("%1 must be true or false.").arg(flag));
        if (body.contains("advance_clock_seconds") && !body.value("advance_clock_seconds").isDouble())
            return badRequest(QStringLiteral("advance_clock_seconds must be a number."));

        m_faults = next;
        if (body.contains("token_lifetime_seconds"))
            m_options.tokenLifetimeSeconds = lifetime.toInt();
        if (body.contains("force_update"))
            m_options.forceUpdate = body.value("force_update").toBool();
        if (body.contains("advance_clock_seconds"))
            m_clockOffsetMs += qint64(body.value("advance_clock_seconds").toDouble() * 1000);
        if (body.value("replace_sessions").toBool()) {
            for (auto &c : m_store.candidates)
                ++c.generation; // as if each candidate had logged in elsewhere
            persist();
        }
        sweep();
    }
    return ok({{"faults", m_faults.toJson()}, {"token_lifetime_seconds", m_options.tokenLifetimeSeconds},
               {"force_update", m_options.forceUpdate}, {"clock_offset_seconds", m_clockOffsetMs / 1000.0},
               {"server_now", iso(now())}});
}

} // namespace tuvek::refservice
