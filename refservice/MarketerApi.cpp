/*
 * Serves the marketer's side of the service. Login and registration return an access and refresh
 * token with the marketer record. Status adds up the marketer's recent earnings into a statement,
 * and inbox returns pages of a message list. Every handler reaches the shared store through
 * m_context and identifies the caller through m_identity. Handlers that change data mark the
 * changed records and call persist before they return. Failures use 400, 403, 404 or 409, and no
 * handler here answers 401.
 */
#include "MarketerApi.h"

#include "LibraryApi.h"
#include "Seed.h"
#include "Transport.h"

namespace tuvek::refservice {

namespace {
// Lifetime of a marketer access token in seconds: 30 days, or 2,592,000 seconds. The refresh token
// gets three times this, 90 days.
constexpr int kMarketerTokenSeconds = 30 * 24 * 3600;
} // namespace

void MarketerApi::addRoutes(Routes &routes)
{
    routes.add("POST", "/app/v1/marketer/login", this, &MarketerApi::login);
    routes.add("POST", "/app/v1/marketer/register", this, &MarketerApi::registration);
    routes.add("GET", "/app/v1/marketer/status", this, &MarketerApi::status);
    routes.add("GET", "/app/v1/notifications/marketer-inbox", this, &MarketerApi::inbox);
}

// An empty telegramId is sent as JSON null. referral_link is the configured referralBase text with
// the referral code appended, with no separator added.
QJsonObject MarketerApi::marketerJson(const Marketer &m) const
{
    return {{"id", m.id}, {"name", m.name}, {"phone_number", m.phone},
            {"telegram_id", m.telegramId.isEmpty() ? QJsonValue() : QJsonValue(m.telegramId)},
            {"status_label", m.statusLabel}, {"referral_code", m.referralCode},
            {"referral_link", m_context.options().referralBase + m.referralCode}};
}

QJsonObject MarketerApi::signedIn(const Marketer &m)
{
    // The refresh token outlives the access token by a factor of three, so the client can get new
    // access tokens for 60 days after the first one expires.
    return {{"access_token", m_identity.issueToken("marketer_access", m.id, 0, kMarketerTokenSeconds)},
            {"refresh_token", m_identity.issueToken("marketer_refresh", m.id, 0, kMarketerTokenSeconds * 3)},
            {"marketer", marketerJson(m)}};
}

Reply MarketerApi::login(const Request &req)
{
    // 403 rather than 401 for wrong credentials: this request may carry the candidate's token, and a
    // 401 would make the client refresh (or end) the candidate's sign-in.
    Reply err;
    // The marketer is looked up by phone through the lambda. When no marketer comes back, err
    // holds the reply to send, with the 403 status passed here.
    const Marketer *m = Identity::checkCredentials<Marketer>(
        req, [this](const QString &phone) { return m_context.store().marketerByPhone(phone); }, 403, &err);
    if (!m)
        return err;
    const QJsonObject reply = signedIn(*m);
    m_context.persist();
    return ok(reply);
}

Reply MarketerApi::registration(const Request &req)
{
    QJsonObject body;
    Reply err;
    if (!bodyObject(req, &body, &err))
        return err;
    const QString name = body.value("name").toString().trimmed();
    const QString phone = body.value("phone").toString().trimmed();
    const QString password = body.value("password").toString();
    const QString referrerPhone = body.value("referrer_phone").toString().trimmed();
    // Checks run in this order and the first one that fails returns a 400. The name must be
    // non-empty after trimming. The phone must keep at least 7 characters after normalisePhone.
    // The password must have at least 6 characters and is not trimmed.
    if (name.isEmpty())
        return badRequest(QStringLiteral("Please enter your name."));
    if (normalisePhone(phone).size() < 7)
        return badRequest(QStringLiteral("Please enter a valid phone number."));
    if (password.size() < 6)
        return badRequest(QStringLiteral("Password must be at least 6 characters."));
    Store &store = m_context.store();
    // A phone that is already taken is refused with 409 before the referrer is checked. Nothing
    // has been stored at this point.
    if (store.marketerByPhone(phone))
        return failure(409, "phone_taken", "A marketer with this phone number already exists. Please log in.");
    Marketer *referrer = nullptr;
    // An empty referrer_phone means the marketer has no referrer. A referrer_phone that is given
    // must belong to an existing marketer, or the request fails with 400 and nothing is stored.
    if (!referrerPhone.isEmpty() && !(referrer = store.marketerByPhone(referrerPhone)))
        return badRequest(QStringLiteral("No marketer is registered with the referrer's phone number."));
    Marketer m;
    // newMarketerId advances a counter, so Counters is marked changed below together with the new
    // record.
    m.id = store.newMarketerId();
    m.name = name;
    m.phone = phone;
    m.statusLabel = QStringLiteral("New marketer");
    m.referralCode = referralCode(m.id);
    m.referrerId = referrer ? referrer->id : 0;
    m.password = PasswordHash::make(password);
    // The referrer is credited an "Indirect" entry of 500 at the front of its recent list, dated
    // with today's ISO date. status later counts this entry as indirect earnings. This update runs
    // before the new marketer is appended, because appending to the list may move its elements and
    // leave the referrer pointer dangling.
    if (referrer) {
        referrer->recent.prepend(QJsonObject{{"product", "Referral of a marketer"},
                                             {"date", m_context.now().date().toString(Qt::ISODate)},
                                             {"nature", "Indirect"}, {"amount", 500}});
        store.changed(Store::Record::Marketer, QString::number(referrer->id));
    }
    store.marketers().append(m);
    store.changed(Store::Record::Marketer, QString::number(m.id));
    store.changed(Store::Record::Counters);
    const QJsonObject reply = signedIn(m);
    m_context.persist();
    return ok(reply);
}

Reply MarketerApi::status(const Request &req)
{
    const Marketer *m = m_identity.marketer(req);
    if (!m)
        return failure(404, "marketer_not_found", "No marketer account was found for this session.");
    // Example: recent holds Direct 1000 and Indirect 500, and totalPaid is 800. That gives earned
    // 1500, direct 1000, indirect 500, sales 1 and balance 700. Any nature other than "Direct"
    // counts as indirect, and an entry with no amount adds 0.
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

Reply MarketerApi::inbox(const Request &req)
{
    // Never 401 here: the client would spend the candidate's refresh token on a marketer request.
    if (!m_identity.marketer(req))
        return failure(403, "marketer_not_found", "Please log in as a marketer to view messages.");
    // Paging follows inboxPage: limit and before_id come from the query string, newest messages
    // first.
    return inboxPage(marketerMessages(), req.query);
}

} // namespace tuvek::refservice
