// Further pictures of the marketer portal, dashboard and messages.
#include "TourFixtures.h"

#include "core/SecureStorage.h"
#include "shell/AppNotices.h"
#include "support/Await.h"

#include <QHttpServerResponse>
#include <QJsonArray>
#include <QQuickWindow>
#include <QTimer>

namespace tuvek::tour {
namespace {

// This is the secure-storage key the marketer token is written under before each signed-in stop.
const QString kTokenKey = QStringLiteral("marketer_access_token");

// What the loopback server answers on the marketer paths; one route each, the stops change the replies.
struct MarketerReplies {
    // The routes read these objects at each request, so a stop changes its replies just by
    // assigning new ones.
    QJsonObject status;
    QJsonObject inbox;
};

MarketerReplies &replies()
{
    static MarketerReplies r;
    return r;
}

QJsonArray recentActivity()
{
    // There are four rows, two direct and two indirect, newest first.
    const struct { const char *product, *date, *nature; double amount; } rows[] = {
        {"Full access (1 year)", "2026-12-12", "Direct", 1500},
        {"Exam pack", "2026-12-08", "Direct", 750.5},
        {"Sale by a recruited marketer", "2026-12-05", "Indirect", 300},
        {"Referral of a marketer", "2026-11-14", "Indirect", 500},
    };
    QJsonArray recent;
    for (const auto &r : rows)
        recent.append(QJsonObject{{"product", r.product}, {"date", r.date}, {"nature", r.nature}, {"amount", r.amount}});
    return recent;
}

QJsonObject statusReply(const QJsonArray &recent)
{
    // The statement figures agree with each other. Balance is earned minus paid: 8700.5 − 5000 =
    // 3700.5. Direct plus indirect also gives the total: 6001 + 2699.5 = 8700.5.
    return QJsonObject{
        {"success", true},
        {"marketer", QJsonObject{{"name", "Bola Adeyemi"}, {"status_label", "Active marketer"},
                                 {"referral_code", "TUVEK-BOLA1"},
                                 {"referral_link", "https://tuvekjamb.ng/join?ref=TUVEK-BOLA1"}}},
        {"statement", QJsonObject{{"total_earned", 8700.5}, {"total_paid", 5000}, {"balance", 3700.5},
                                  {"direct_earned", 6001}, {"indirect_earned", 2699.5}, {"sales_count", 7},
                                  {"recent", recent}}},
    };
}

QJsonObject inboxReply()
{
    // Three messages, newest id first.
    const struct { qint64 id; const char *title, *message, *sentAt; } rows[] = {
        {14, "December payout sent", "Your payout of ₦5000.00 was sent to your bank account.", "2026-12-13T09:30:00Z"},
        {13, "New exam pack", "The 2027 exam pack is out. Share your link with candidates preparing now.", "2026-12-08T14:07:00Z"},
        {12, "Welcome to TUVEK marketing", "Share your referral link to start earning commission.", "2026-11-01T08:00:00Z"},
    };
    QJsonArray items;
    for (const auto &r : rows)
        items.append(QJsonObject{{"id", r.id}, {"title", r.title}, {"message", r.message}, {"sent_at", r.sentAt}});
    // A null next_before_id means there is no older page to ask for.
    return QJsonObject{{"success", true}, {"items", items}, {"next_before_id", QJsonValue::Null}};
}

// A marketer signed in on this computer, with the given statement.
void marketerSession(TourContext &c, const QJsonArray &recent)
{
    // Routes stay on the server once added, so they are added only at the first marketer stop.
    // Later stops only replace the replies.
    static bool routed = false;
    if (!routed) {
        routed = true;
        c.server.http().route("/app/v1/marketer/status", [] { return QHttpServerResponse(replies().status); });
        c.server.http().route("/app/v1/notifications/marketer-inbox",
                              [] { return QHttpServerResponse(replies().inbox); });
    }
    AppNotices::instance().hide(); // "Link copied" of the stop before
    // An empty `recent` array leaves the statement's totals as they are but lists no activity.
    replies().status = statusReply(recent);
    replies().inbox = inboxReply();
    // The setup waits until the token has been written, so it is in storage before the route
    // opens.
    test::await(SecureStorage::instance()->write(kTokenKey, QStringLiteral("tour-marketer-token")));
}

// Clicks `name` once the dashboard has had its statement.
void clickLater(TourContext &c, const QString &name)
{
    // The click waits 400 ms after the route opens, the time given for the dashboard to receive
    // its statement. The stops that use it settle for 1000 ms or longer.
    afterOpen(c, [name](QQuickWindow *w) { QTimer::singleShot(400, w, [w, name] { click(w, name); }); });
}

// Marketer stops come last among these areas, at order 70.
const TourArea marketer(70, [] {
    return QList<TourStop>{
        {"/marketer/portal", {}, "marketer_portal_register_error",
         [](TourContext &c) {
             // The register tab is opened first, because the register fields are looked up on the
             // current screen. The form is then filled and sent, giving the state the file name
             // calls a register error.
             afterOpen(c, [](QQuickWindow *w) {
                 click(w, "registerTab");
                 type(w, "fullNameField", "Ada Obi");
                 type(w, "phoneField", "08012345678");
                 type(w, "passwordField", "12345");
                 type(w, "confirmPasswordField", "12345");
                 type(w, "referrerPhoneField", "0809 000 0001");
                 click(w, "registerButton");
             });
         }},
        {"/marketer", {}, "marketer_statement", [](TourContext &c) { marketerSession(c, recentActivity()); }, 800},
        {"/marketer", {}, "marketer_link_copied",
         [](TourContext &c) {
             marketerSession(c, recentActivity());
             // The copy click is delayed until the statement has arrived. The notice it raises is
             // hidden again by the next marketer stop's setup.
             clickLater(c, "copyLinkButton");
         },
         1000},
        {"/marketer", {}, "marketer_empty_activity", [](TourContext &c) { marketerSession(c, {}); }, 800},
        {"/marketer", {}, "marketer_messages",
         [](TourContext &c) {
             marketerSession(c, recentActivity());
             // The bell is clicked once the dashboard has loaded. The inbox route then answers
             // with the three messages set above.
             clickLater(c, "marketerBell");
         },
         1400},
    };
});

} // namespace
} // namespace tuvek::tour
