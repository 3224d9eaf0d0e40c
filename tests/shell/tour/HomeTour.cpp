// Further pictures of the home, messages, welcome, guest information and documents screens.
#include "TourFixtures.h"

#include "core/Preferences.h"
#include "features/documents/DocumentsBackend.h"
#include "models/accounts/User.h"
#include "models/practice/Drill.h"
#include "providers/accounts/AuthNotifier.h"
#include "providers/practice/DrillHolder.h"
#include "providers/practice/PaceCueSetting.h"
#include "providers/results/PastResultsQuery.h"
#include "shell/AppNotices.h"
#include "support/ScreenQuery.h"
#include "widgets/DialogFlow.h"

#include <QDateTime>
#include <QQuickWindow>
#include <QTimer>

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QUrlQuery>

#include <algorithm>
#include <memory>
#include <vector>

namespace tuvek::tour {
namespace {

// What the tour's server answers on the paths of these screens. One handler serves them all (it is
// installed once as the server's handler of unrouted paths); each stop picks the answers it needs.
struct HomeServer {
    // Only the session flag decides whether /practice/current answers with a session or with null.
    bool session = false;            // an unfinished practice session
    QString inbox = "messages";      // "messages", "empty", "failed"
    bool holdOlderPages = false;     // older message pages never arrive
    QString documents = "library";   // "library", "empty", "failed"
    bool holdFiles = false;          // document downloads never finish
    bool history = false;            // finished sessions to list (else none)
    // These responders belong to requests that are left unanswered on purpose, so the screen stays
    // in its loading state. The vector owns them and keeps the requests open.
    std::vector<std::unique_ptr<QHttpServerResponder>> held;
};

// A function-local static shared by the handler and every stop's setup. It lives for the whole
// run, so held responders can outlive the stop that held them.
HomeServer &state()
{
    static HomeServer server;
    return server;
}

// Titles and texts cycle through five entries by id % 5. The send time is a fixed start day plus
// id % 28 days, at hour 9 + id % 8, minute 7, in UTC. For example, id 42 gives the third title and
// text, a day offset of 14 and hour 11.
QJsonObject message(qint64 id)
{
    static const QStringList titles{"New past questions added", "Your weekly progress", "Exam tips: Use of English",
                                    "Practice streak", "Mathematics update"};
    static const QStringList texts{
        "Past questions for 2019 Mathematics and Physics are now in the documents section.",
        "You practised 4 times this week and raised your Physics score by 12 points. Keep going!",
        "Read every option before you choose. Lexis and structure questions often hide the answer in the "
        "context of the sentence.",
        "Three days in a row. Practise today to keep your streak.",
        "Solutions for sequence and series questions have been improved."};
    const int i = int(id % titles.size());
    return {{"id", id}, {"title", titles.at(i)}, {"message", texts.at(i)},
            {"sent_at", QDateTime(QDate(2026, 3, 1).addDays(id % 28), QTime(9 + id % 8, 7), Qt::UTC).toString(Qt::ISODate)}};
}

// Ids run downward from `from` to `to` inclusive, newest first. messages(42, 13) gives 30 items; a
// `from` below `to` gives an empty array.
QJsonArray messages(qint64 from, qint64 to)
{
    QJsonArray items;
    for (qint64 id = from; id >= to; --id)
        items.append(message(id));
    return items;
}

QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

void answer(const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    HomeServer &s = state();
    const QString path = request.url().path();
    // Each branch returns right after one reply, so a responder is written at most once. Held
    // requests are not written at all.
    auto reply = [&](const QJsonObject &body, int status = 200) {
        responder.write(json(body), "application/json", QHttpServerResponder::StatusCode(status));
    };
    if (path == "/app/v1/practice/current") {
        // The longest detail the service gives: it wraps in a narrow window.
        const QJsonObject session{{"session_id", "tour"}, {"mode", "untimed"}, {"subject", "Use of English"},
                                  {"question_number", 12}, {"total_questions", 40}, {"is_completed", false}};
        // With no unfinished session the "session" field is JSON null rather than missing.
        return reply({{"success", true}, {"session", s.session ? QJsonValue(session) : QJsonValue()}});
    }
    if (path == "/app/v1/notifications/inbox") {
        if (s.inbox == "failed")
            return reply({{"success", false}, {"detail", QJsonObject{{"error", "unavailable"}, {"message", "Cannot reach the server. Check your internet connection."}}}}, 503);
        if (s.inbox == "empty")
            return reply({{"success", true}, {"items", QJsonArray()}, {"next_before_id", QJsonValue()}});
        // Only requests for older pages carry before_id. The first page returns ids 42 down to 13
        // with next_before_id 13, and the older page returns 12 down to 1 with a null next id,
        // which ends the list.
        const bool older = QUrlQuery(request.url()).hasQueryItem("before_id");
        if (older && s.holdOlderPages) {
            // The responder is moved into the shared state and nothing is written. The older page
            // never arrives and the list stays in its loading-more state.
            s.held.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
            return;
        }
        return reply(older ? QJsonObject{{"success", true}, {"items", messages(12, 1)}, {"next_before_id", QJsonValue()}}
                           : QJsonObject{{"success", true}, {"items", messages(42, 13)}, {"next_before_id", 13}});
    }
    if (path == "/app/v1/documents") {
        if (s.documents == "failed")
            return reply({{"success", false}, {"detail", "Service temporarily unavailable."}}, 503);
        // With "empty" the list stays empty. With "library" it gets five files, two of them
        // syllabuses, a very long file name, and one file with a null formatted size.
        QJsonArray list;
        if (s.documents == "library") {
            list = QJsonArray{
                QJsonObject{{"filename", "UTME Syllabus - Use of English.pdf"}, {"file_size", 48213}, {"file_size_formatted", "47.1 KB"}, {"is_syllabus", true}},
                QJsonObject{{"filename", "UTME Syllabus - Mathematics.pdf"}, {"file_size", 51022}, {"file_size_formatted", "49.8 KB"}, {"is_syllabus", true}},
                QJsonObject{{"filename", "Past Questions (2019) Mathematics.pdf"}, {"file_size", 1203311}, {"file_size_formatted", "1.1 MB"}, {"is_syllabus", false}},
                QJsonObject{{"filename", "Past Questions (2018) Physics and Chemistry with full worked solutions for every question.pdf"}, {"file_size", 2203311}, {"file_size_formatted", "2.1 MB"}, {"is_syllabus", false}},
                QJsonObject{{"filename", "Literature reading list.txt"}, {"file_size", 912}, {"file_size_formatted", QJsonValue()}, {"is_syllabus", false}},
            };
        }
        return reply({{"success", true}, {"documents", list}});
    }
    if (path == "/app/v1/results") {
        // Each subject counts 40 questions, and the correct count is the score times 0.4,
        // truncated. A score of 70 gives 28 correct and 41 gives 16. The totals of 50 out of 120
        // are the same for every session.
        const auto session = [](const char *id, const char *ended, double english, double physics, double maths) {
            QJsonArray subjects;
            for (const auto &[name, score] : {std::pair{"Use of English", english}, std::pair{"Physics", physics},
                                              std::pair{"Mathematics", maths}})
                subjects.append(QJsonObject{{"subject", name}, {"correct", int(score * 0.4)}, {"total", 40}, {"score", score}});
            return QJsonObject{{"session_id", id}, {"mode", "timed"}, {"ended_at", ended}, {"total_correct", 50},
                               {"total_questions", 120}, {"per_subject", subjects}};
        };
        // There are three finished sessions, newest first, only when history is set; otherwise the
        // list is empty.
        return reply({{"success", true},
                      {"sessions", s.history ? QJsonArray{session("h3", "2026-03-14T16:05:00Z", 70, 41, 62),
                                                          session("h2", "2026-03-12T10:40:00Z", 66, 38, 60),
                                                          session("h1", "2026-03-10T18:20:00Z", 61, 47, 55)}
                                             : QJsonArray{}}});
    }
    // Downloads under /app/v1/documents/ are held only when holdFiles is set. Otherwise they fall
    // through to the 404 below, like any other path this handler does not know.
    if (path.startsWith("/app/v1/documents/") && s.holdFiles) {
        s.held.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
        return;
    }
    reply({{"success", false}, {"detail", "Not found."}}, 404);
}

// Installs the handler once and sets the answers of one stop.
std::function<void(TourContext &)> with(std::function<void(HomeServer &)> answers, std::function<void(TourContext &)> more = {})
{
    return [answers, more](TourContext &c) {
        // One flag serves every stop of this area. The handler of unrouted paths is set at the
        // first home stop and then answers every later unrouted request too.
        static bool installed = false;
        if (!installed) {
            installed = true;
            c.server.http().setMissingHandler(answer);
        }
        AppNotices::instance().hide(); // a notice of the stop before
        HomeServer &s = state();
        // Every field goes back to its default, but the held responders are moved into the new
        // value. Requests held by an earlier stop stay open instead of being dropped with the old
        // state.
        s = HomeServer{{}, "messages", false, "library", false, false, std::move(s.held)};
        answers(s);
        if (more)
            more(c);
    };
}

// The user id 7 matches the owner given to Drill::start in drill_home_entries.
void signIn(bool marketer)
{
    User user;
    user.id = 7;
    user.fullName = "Adaeze Chioma Okafor";
    user.examYear = 2026;
    user.status = "active";
    user.isMarketer = marketer;
    user.subjectCombination = {"Use of English", "Mathematics", "Physics", "Chemistry"};
    AuthNotifier::instance()->setUser(user);
}

void setMark(qint64 id)
{
    // The last-seen message id is stored as a string preference. With 42, the newest id of the
    // first page, no message lies above it. With 39, the messages 40 to 42 do, and with 30 the
    // messages 31 to 42 do.
    Preferences::instance()->setString("inbox_last_seen_id", QString::number(id));
}

// Scrolls the message list to its end.
void scrollToEnd(QQuickWindow *w)
{
    // The QML method positionViewAtEnd is called by name. If there is no messageList on the
    // current screen, nothing happens.
    if (auto *list = qobject_cast<QQuickItem *>(test::findOnCurrentScreen(w, "messageList")))
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
}

// Home stops run after accounts (10) and before drill (45).
const TourArea home(30, [] {
    return QList<TourStop>{
        {"/home", {}, "home_signed_in", with([](HomeServer &) {}, [](TourContext &) { signIn(false); setMark(42); }), 400},
        {"/home", {}, "home_resume_banner", with([](HomeServer &s) { s.session = true; }, [](TourContext &) { setMark(39); }), 400},
        {"/home", {}, "home_marketer", with([](HomeServer &) {}, [](TourContext &) { signIn(true); setMark(30); }), 400},
        {"/notifications", {}, "notifications_new", with([](HomeServer &) {}, [](TourContext &) { setMark(39); }), 400},
        {"/notifications", {}, "notifications_loading_more",
         with([](HomeServer &s) { s.holdOlderPages = true; },
              [](TourContext &c) {
                  afterOpen(c, [](QQuickWindow *w) {
                      // The scroll waits 250 ms after opening so the first page has arrived.
                      // Reaching the end is what asks for the older page, which this stop holds
                      // back.
                      QTimer::singleShot(250, w, [w] { scrollToEnd(w); });
                  });
              }),
         700},
        // The older page has arrived below the first: the list stayed where the candidate was reading.
        {"/notifications", {}, "notifications_second_page",
         with([](HomeServer &) {},
              [](TourContext &c) {
                  // Here the older page is answered, and the longer 900 ms settle gives the second
                  // page time to arrive below the first.
                  afterOpen(c, [](QQuickWindow *w) {
                      QTimer::singleShot(250, w, [w] { scrollToEnd(w); });
                  });
              }),
         900},
        {"/notifications", {}, "notifications_empty", with([](HomeServer &s) { s.inbox = "empty"; }), 400},
        {"/notifications", {}, "notifications_failed", with([](HomeServer &s) { s.inbox = "failed"; }), 400},
        {"/documents", {}, "documents_library", with([](HomeServer &) {}, [](TourContext &) { DocumentsQuery::instance()->retry(); }), 400},
        {"/documents", {}, "documents_downloading",
         with([](HomeServer &s) { s.holdFiles = true; },
              [](TourContext &c) {
                  // With holdFiles set, the download this click starts never finishes.
                  afterOpen(c, [](QQuickWindow *w) { click(w, "document_Past Questions (2019) Mathematics.pdf"); });
              }),
         400},
        {"/documents", {}, "documents_empty", with([](HomeServer &s) { s.documents = "empty"; }, [](TourContext &) { DocumentsQuery::instance()->retry(); }), 400},
        {"/documents", {}, "documents_failed", with([](HomeServer &s) { s.documents = "failed"; }, [](TourContext &) { DocumentsQuery::instance()->retry(); }), 400},
        {"/welcome", {}, "welcome_demo_sheet",
         with([](HomeServer &) {},
              [](TourContext &c) {
                  // The local sign-in is cleared first, so the welcome screen is taken without a
                  // user.
                  AuthNotifier::instance()->clearLocal();
                  afterOpen(c, [](QQuickWindow *w) { click(w, "demoButton"); });
              }),
         400},
        {"/welcome", {}, "welcome_guest_resume",
         with([](HomeServer &) {}, [](TourContext &c) {
             afterOpen(c, [](QQuickWindow *w) {
                 // The resume dialog is opened directly on the current screen from its QML file,
                 // without going through the server.
                 openDialog(test::currentScreen(w), QUrl(QStringLiteral("qrc:/Tuvek/widgets/ResumeSessionDialog.qml")));
             });
         }),
         400},
        // The study entries: an unfinished drill of missed questions and the weakest recent subject.
        {"/home", {}, "drill_home_entries", with([](HomeServer &s) { s.history = true; }, [](TourContext &) {
             signIn(false);
             setMark(42);
             // Nine Physics items with answer A and no options make an unfinished drill. Its
             // owner, 7, is the id of the user signed in just above.
             QList<DrillItem> items;
             for (int i = 0; i < 9; ++i)
                 items.append(DrillItem{"Physics", QString("Question %1").arg(i), {}, "A", {}, {}});
             DrillHolder::instance()->replace(Drill::start(items, 7, "tour", QDateTime::currentDateTime()));
             // Cached past results are dropped, so the home screen asks the server again and gets
             // the three sessions that history enables.
             PastResultsQuery::invalidateAll();
         }), 500},
        {"/home", {}, "drill_home_entries_xl", with([](HomeServer &s) { s.history = true; }, [](TourContext &) {
             signIn(false);
             setMark(42);
             setDisplay(AppTheme::ExtraLarge, true);
             PastResultsQuery::invalidateAll();
         }), 500},
        // The display settings: extra large text and high contrast on the home screen, and the settings
        // dialog itself (opened from the header), also at extra large in high contrast.
        {"/home", {}, "home_text_xl", with([](HomeServer &s) { s.session = true; }, [](TourContext &) {
             signIn(false);
             setMark(39);
             setDisplay(AppTheme::ExtraLarge);
             PastResultsQuery::invalidateAll(); // the results of the stops before are not this candidate's
         }), 400},
        {"/home", {}, "home_high_contrast", with([](HomeServer &s) { s.session = true; }, [](TourContext &) {
             signIn(false);
             setMark(39);
             setDisplay(AppTheme::Normal, true);
             PastResultsQuery::invalidateAll(); // the results of the stops before are not this candidate's
         }), 400},
        {"/home", {}, "display_settings", with([](HomeServer &) {}, [](TourContext &c) {
             signIn(false);
             afterOpen(c, [](QQuickWindow *w) { click(w, "displaySettingsButton"); });
         }), 400},
        {"/home", {}, "display_settings_xl_high_contrast", with([](HomeServer &) {}, [](TourContext &c) {
             signIn(false);
             setDisplay(AppTheme::ExtraLarge, true);
             afterOpen(c, [](QQuickWindow *w) { click(w, "displaySettingsButton"); });
         }), 400},
        {"/home", {}, "display_settings_pace_off", with([](HomeServer &) {}, [](TourContext &c) {
             signIn(false);
             DrillHolder::instance()->replace(std::nullopt);
             PaceCueSetting::instance()->setEnabled(false); // the next stop's look turns it on again
             afterOpen(c, [](QQuickWindow *w) { click(w, "displaySettingsButton"); });
         }), 400},
        // The dialog in extra large text scrolled down to its graphics choice, with the software renderer kept
        // for the next start.
        {"/home", {}, "display_settings_graphics_xl", with([](HomeServer &) {}, [](TourContext &c) {
             signIn(false);
             setDisplay(AppTheme::ExtraLarge);
             Preferences::instance()->setString(QStringLiteral("display_renderer"), QStringLiteral("software"));
             afterOpen(c, [](QQuickWindow *w) {
                 click(w, "displaySettingsButton");
                 // The 100 ms delay lets the dialog opened by the click appear before its content
                 // is looked up.
                 QTimer::singleShot(100, w, [w] {
                     QQuickItem *item = qobject_cast<QQuickItem *>(test::findOnCurrentScreen(w, "rendererNote"));
                     // The code climbs from the note to the first flickable ancestor, the dialog's
                     // scrolling area; with no such ancestor nothing is scrolled.
                     while (item && !item->inherits("QQuickFlickable"))
                         item = item->parentItem();
                     if (item)
                         item->setProperty("contentY", std::max(0.0, item->property("contentHeight").toDouble() - item->height()));
                     // The software renderer value is removed again once the dialog is open and
                     // scrolled, so it does not stay in the preferences after this stop.
                     Preferences::instance()->remove(QStringLiteral("display_renderer"));
                 });
             });
         }), 600},
    };
});

} // namespace
} // namespace tuvek::tour
