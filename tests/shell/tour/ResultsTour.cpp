// Further pictures of the results, review and history screens: a result mid-celebration, a guest's result,
// the share card alone as it is shared (three image pixels per logical pixel), the review with missed and
// unanswered questions, empty and failed, the history with its trend chart, empty, and one detail; the
// time analysis of a result and of a past result held on this computer, and the review's way into a drill.
#include "TourFixtures.h"

#include "features/results/ResultsBackend.h"
#include "features/results/ResultShare.h"
#include "models/accounts/User.h"
#include "providers/accounts/AuthNotifier.h"
#include "providers/results/FinishedSession.h"
#include "providers/results/PastResultsQuery.h"
#include "services/practice/PracticeRecords.h"
#include "support/ScreenQuery.h"

#include <QDir>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QSet>
#include <QSharedPointer>
#include <QTimer>

namespace tuvek::tour {
namespace {

using namespace Qt::StringLiterals;

// One route per server path, registered once; each stop sets what it answers.
struct CannedReply {
    int status = 200;
    QJsonObject body;
};
// Returns the stored reply for `path` from a function-local map; `operator[]` inserts a default
// entry (status 200, empty body) the first time a path is asked for, so the route below always
// finds one.
CannedReply &canned(const QString &path)
{
    static QHash<QString, CannedReply> replies;
    return replies[path];
}
// Stores `reply` for `path` and registers a route only the first time a path is seen; later stops
// only replace the stored reply, so each path is routed once however many stops answer it.
void answer(TourContext &c, const QString &path, CannedReply reply)
{
    static QSet<QString> routed;
    canned(path) = std::move(reply);
    if (routed.contains(path))
        return;
    routed.insert(path);
    // The lambda captures `path` by value and looks its reply up on every request, so the reply
    // set by the latest stop is what the next request gets.
    c.server.http().route(path, [path] {
        const CannedReply &r = canned(path);
        return QHttpServerResponse(r.body, QHttpServerResponder::StatusCode(r.status));
    });
}

// Splits the questions not answered correctly: two thirds of them (integer division) count as
// incorrect and the rest as unanswered. For 38 of 60: 22 not correct, 22 * 2 / 3 = 14 incorrect,
// 60 - 38 - 14 = 8 unanswered. A total of 0 gives all zeros.
SubjectResult subject(const QString &name, int correct, int total, double score)
{
    SubjectResult s;
    s.subject = name;
    s.correct = correct;
    s.total = total;
    s.incorrect = total > 0 ? (total - correct) * 2 / 3 : 0;
    s.unanswered = total > 0 ? total - correct - s.incorrect : 0;
    s.score = score;
    return s;
}

// The totals are plain sums of the per-subject counts; the scores are not summed or averaged here.
PracticeResults resultsOf(QList<SubjectResult> subjects, const QString &mode)
{
    PracticeResults r;
    r.perSubject = std::move(subjects);
    r.mode = mode;
    for (const SubjectResult &s : r.perSubject) {
        r.totalCorrect += s.correct;
        r.totalIncorrect += s.incorrect;
        r.totalUnanswered += s.unanswered;
        r.totalQuestions += s.total;
    }
    return r;
}

// 57.5 % of 400: 230.0
PracticeResults candidateResults()
{
    // Correct answers sum to 38 + 22 + 21 + 24 = 105 of 180, with 14 + 12 + 12 + 10 = 48 incorrect
    // and 8 + 6 + 7 + 6 = 27 unanswered. The zero-question subject adds nothing to the totals.
    return resultsOf({subject(u"Use of English"_s, 38, 60, 63.3), subject(u"Physics"_s, 22, 40, 55.0),
                      subject(u"Chemistry"_s, 21, 40, 52.5), subject(u"Mathematics"_s, 24, 40, 59.2),
                      subject(u"Literature in English"_s, 0, 0, 0.0)},
                     u"timed"_s);
}

// Only the id (always 7) and the full name are set; every other field of `User` keeps its default.
void signIn(const QString &name)
{
    User user;
    user.id = 7;
    user.fullName = name;
    AuthNotifier::instance()->setUser(user);
}

void signOut()
{
    AuthNotifier::instance()->clearLocal();
}

QJsonObject reviewItem(const QString &status, const QString &subject, const QString &question,
                       const QString &answer, const QString &correct, const QString &explanation)
{
    return QJsonObject{{"status", status}, {"subject", subject}, {"question_text", question},
                       {"user_answer", answer}, {"correct_answer", correct}, {"explanation", explanation}};
}

// The review's reply: its counts and the first `items` of three questions (a missed one, an unanswered one,
// a missed one with its options in the question text).
CannedReply reviewReply(int incorrect, int unanswered, int items)
{
    // The three items spell their status in three different casings.
    const QJsonArray all{
        reviewItem(u"missed"_s, u"Physics"_s,
                   u"A body of mass <b>2 kg</b> moves with a velocity of 3 m/s. What is its kinetic energy?"_s,
                   u"C"_s, u"B"_s, u"KE = ½mv² = ½ × 2 × 3² = <b>9 J</b>."_s),
        reviewItem(u"Unanswered"_s, u"Use of English"_s,
                   u"Choose the option nearest in meaning to the word in italics: The manager was <i>adamant</i> about the decision."_s,
                   QString(), u"D"_s, u"No explanation available."_s),
        reviewItem(u"MISSED"_s, u"Chemistry"_s,
                   u"Which of these is an alkali metal?\nA. Calcium\nB. Sodium\nC. Iron\nD. Zinc"_s,
                   u"A"_s, u"B"_s, u"Sodium is in group 1 of the periodic table."_s)};
    // With `items` 0 the list is empty, while the counts below are still reported.
    QJsonArray list;
    for (int i = 0; i < items; ++i)
        list.append(all.at(i));
    // The counts are independent of the list: `reviewReply(12, 3, 3)` reports 15 questions to
    // review but lists three.
    return {200, QJsonObject{{"success", true},
                             {"review", QJsonObject{{"total_incorrect", incorrect},
                                                    {"total_unanswered", unanswered},
                                                    {"to_review_list", list}}}}};
}

// Each subject has 40 questions, so its correct count is its score times 0.4, truncated.
// `total_correct` truncates the sum instead, so the two can differ. For s6: 72 + 66 + 64 + 66 =
// 268, and 268 * 0.4 = 107.2 gives 107. The subjects give 28 + 26 + 25 + 26 = 105. `started_at` is
// the same as `ended_at`.
QJsonObject pastSession(const QString &id, const QString &ended, double english, double physics, double chemistry,
                        double maths, const QJsonObject &extra = {})
{
    const auto s = [](const char *name, double score) {
        return QJsonObject{{"subject", name}, {"correct", int(score * 0.4)}, {"total", 40}, {"score", score}};
    };
    QJsonObject o{{"session_id", id},
                  {"mode", "timed"},
                  {"started_at", ended},
                  {"ended_at", ended},
                  {"duration_seconds", 6425},
                  {"total_correct", int((english + physics + chemistry + maths) * 0.4)},
                  {"total_questions", 160},
                  {"per_subject", QJsonArray{s("Use of English", english), s("Physics", physics),
                                             s("Chemistry", chemistry), s("Mathematics", maths)}}};
    // `insert` overwrites a key already set, so `{"mode", "untimed"}` replaces "timed" for s3,
    // while the other extras add keys.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// s4 carries a +01:00 offset where the other sessions are in UTC.
QJsonObject historyReply()
{
    // Most recent first, as the server lists them.
    return QJsonObject{
        {"success", true},
        {"sessions", QJsonArray{
             pastSession(u"s6"_s, u"2025-03-14T16:05:00Z"_s, 72, 66, 64, 66),
             pastSession(u"s5"_s, u"2025-03-12T10:40:00Z"_s, 70, 60, 61, 60, {{"time_expired", true}}),
             pastSession(u"s4"_s, u"2025-03-10T18:20:00+01:00"_s, 68, 58, 60, 59),
             pastSession(u"s3"_s, u"2025-03-08T09:15:00Z"_s, 66, 55, 56, 53, {{"mode", "untimed"}}),
             pastSession(u"s2"_s, u"2025-03-06T20:00:00Z"_s, 60, 52, 50, 50, {{"submitted_early", true}}),
             pastSession(u"s1"_s, u"2025-03-03T11:00:00Z"_s, 58, 50, 52, 52)}}};
}

QString tourDir()
{
    // Uses `TUVEK_TOUR_DIR` when it is set and not empty. Otherwise it appends "/tour" to
    // `TUVEK_BINARY_DIR`, which falls back to "build", so with neither set the result is
    // "build/tour".
    const QByteArray dir = qgetenv("TUVEK_TOUR_DIR");
    return dir.isEmpty() ? qEnvironmentVariable("TUVEK_BINARY_DIR", u"build"_s) + u"/tour"_s : QString::fromLocal8Bit(dir);
}

// The share card as sharing renders it, written beside the window pictures.
void saveShareCard(QQuickWindow *window)
{
    auto *boundary = qobject_cast<QQuickItem *>(test::findOnCurrentScreen(window, u"captureBoundary"_s));
    if (!boundary) {
        qWarning() << "[Tour] no share card";
        return;
    }
    // The grab is asked for at the item's logical size times `resultshare::pixelRatio`, converted
    // to whole pixels, and completes asynchronously.
    QSharedPointer<QQuickItemGrabResult> grab = boundary->grabToImage((boundary->size() * resultshare::pixelRatio).toSize());
    // No grab result means nothing is written and no warning is given.
    if (!grab)
        return;
    // The lambda holds a copy of the shared pointer, so the grab result stays alive until `ready`
    // fires. A failed save is silent; only a successful one is logged.
    QObject::connect(grab.data(), &QQuickItemGrabResult::ready, grab.data(), [grab] {
        const QString file = QDir(tourDir()).filePath(u"results_share_card_x3.png"_s);
        if (grab->image().save(file))
            qInfo().noquote() << "[Tour] share card ->" << file;
    });
}

// The question times this computer kept of session `id`: a timed examination of four subjects of 40
// questions, slower on some questions than others.
void keepQuestionTimes(const QString &id)
{
    QuestionTimes log;
    log.sessionId = id;
    log.mode = u"timed"_s;
    log.durationMinutes = 120;
    const QStringList subjects{u"Use of English"_s, u"Physics"_s, u"Chemistry"_s, u"Mathematics"_s};
    for (const QString &subject : subjects)
        log.setQuestionCount(subject, 40);
    for (int s = 0; s < subjects.size(); ++s) {
        for (int n = 1; n <= 40; ++n) {
            // Mathematics questions 35 to 40 get no entry, so the log holds 154 times.
            if (s == 3 && n > 34)
                continue; // never reached
            // The base ranges from 18 to 58 seconds; every ninth question adds 70 and Physics adds
            // 12. Physics question 9 (s = 1): (333 + 11) % 41 = 16, so 18 + 16 + 70 + 12 = 116 s.
            const int seconds = 18 + (n * 37 + s * 11) % 41 + (n % 9 == 0 ? 70 : 0) + (s == 1 ? 12 : 0);
            // Ids follow `packFor`'s numbering of a hundred per subject, e.g. Physics question 3
            // is 203. Times are stored in milliseconds with 300 added, so 116 s becomes 116300.
            log.add((s + 1) * 100 + n, subjects.at(s), n, seconds * 1000 + 300);
        }
    }
    log.updatedAt = QDateTime::currentDateTimeUtc();
    // Saving and then draining both happen inside the stop's setup, before its page is opened.
    PracticeRecords::instance()->saveTimes(log);
    PracticeRecords::drain();
}

// Scrolls the current screen so that the item named `name` is at the top of its Flickable.
void scrollTo(QQuickWindow *window, const QString &name)
{
    auto *item = qobject_cast<QQuickItem *>(test::findOnCurrentScreen(window, name));
    // A warning is given both when no item has that name and when `scrollIntoView` reports
    // failure.
    if (!item || !test::scrollIntoView(item, true))
        qWarning().noquote() << "[Tour] nothing to scroll to" << name;
}

// The stops set shared state that carries over to the stops after them: the signed-in user, the
// finished-session fixture, the celebration freeze and the display. Reordering them changes what
// later pictures show.
const TourArea results(40, [] {
    return QList<TourStop>{
        {"/practice/results", {}, "practice_results_celebration",
         [](TourContext &) {
             signIn(u"Ada Chioma Obi"_s);
             finishedsession::setFixture(finishedsession::Snapshot{candidateResults(), false, std::nullopt});
             // No stop after `practice_results_guest` sets the freeze again, so every later
             // results picture keeps the -1 set there.
             ResultsBackend::setCelebrationFreezeMs(420);
         }},
        {"/practice/results", {}, "practice_results_guest",
         [](TourContext &) {
             signOut();
             ResultsBackend::setCelebrationFreezeMs(-1);
             // The guest snapshot passes true and a key string where the signed-in stops pass
             // false and `std::nullopt`.
             finishedsession::setFixture(finishedsession::Snapshot{
                 resultsOf({subject(u"Use of English"_s, 31, 60, 51.7), subject(u"Biology"_s, 18, 40, 45.0),
                            subject(u"Government"_s, 0, 0, 0.0), subject(u"Economics"_s, 15, 40, 37.5)},
                           u"untimed_solution"_s),
                 true, u"guest-key"_s});
         }},
        {"/practice/results", {}, "practice_results_text_xl",
         [](TourContext &) {
             signIn(u"Ada Chioma Obi"_s);
             finishedsession::setFixture(finishedsession::Snapshot{candidateResults(), false, std::nullopt});
             setDisplay(AppTheme::ExtraLarge);
         }},
        {"/practice/results", {}, "practice_results_high_contrast",
         [](TourContext &) {
             signIn(u"Ada Chioma Obi"_s);
             finishedsession::setFixture(finishedsession::Snapshot{candidateResults(), false, std::nullopt});
             setDisplay(AppTheme::Normal, true);
         }},
        {"/practice/results", {}, "practice_results_share_card",
         [](TourContext &c) {
             signIn(u"Ada Chioma Obi"_s);
             finishedsession::setFixture(finishedsession::Snapshot{candidateResults(), false, std::nullopt});
             // The card is grabbed once the page is open; the 400 at the end of the stop gives its
             // grab time before the window picture.
             afterOpen(c, [](QQuickWindow *w) { saveShareCard(w); });
         },
         400},
        // After "Share this result": the notice says what happened and offers to show the picture.
        {"/practice/results", {}, "practice_results_shared",
         [](TourContext &c) {
             signIn(u"Ada Chioma Obi"_s);
             finishedsession::setFixture(finishedsession::Snapshot{candidateResults(), false, std::nullopt});
             // The click waits 200 ms on a timer with `w` as its context, so it is dropped if the
             // window is destroyed first.
             afterOpen(c, [](QQuickWindow *w) { QTimer::singleShot(200, w, [w] { click(w, u"shareButton"_s); }); });
         },
         900},
        {"/practice/review", {}, "practice_review_missed",
         [](TourContext &c) {
             finishedsession::setFixture(finishedsession::Snapshot{candidateResults(), false, std::nullopt});
             // Reports 12 missed and 3 unanswered but lists all three sample questions.
             answer(c, u"/app/v1/practice/review"_s, reviewReply(12, 3, 3));
         },
         500},
        {"/practice/results", {}, "results_time_analysis",
         [](TourContext &c) {
             signIn(u"Ada Chioma Obi"_s);
             ResultsBackend::setCelebrationFreezeMs(-1);
             // The times are kept under the same session id that the fixture names below, so the
             // results page can find them.
             keepQuestionTimes(u"TOURTIMES"_s);
             finishedsession::setFixture(finishedsession::Snapshot{candidateResults(), false, std::nullopt, u"TOURTIMES"_s});
             afterOpen(c, [](QQuickWindow *w) {
                 QTimer::singleShot(200, w, [w] { scrollTo(w, u"timeAnalysis"_s); });
             });
         },
         500},
        {"/practice/results", {}, "results_time_analysis_high_contrast",
         [](TourContext &c) {
             signIn(u"Ada Chioma Obi"_s);
             // The same id is saved again; this stop also does not reset the celebration freeze,
             // which stays at -1.
             keepQuestionTimes(u"TOURTIMES"_s);
             finishedsession::setFixture(finishedsession::Snapshot{candidateResults(), false, std::nullopt, u"TOURTIMES"_s});
             setDisplay(AppTheme::ExtraLarge, true);
             afterOpen(c, [](QQuickWindow *w) {
                 QTimer::singleShot(200, w, [w] { scrollTo(w, u"secondsChart"_s); });
             });
         },
         500},
        {"/practice/review", {}, "drill_from_review",
         [](TourContext &c) {
             // The fixture names TOURTIMES, whose times an earlier stop saved; the review lists
             // one missed and one unanswered question.
             finishedsession::setFixture(finishedsession::Snapshot{candidateResults(), false, std::nullopt, u"TOURTIMES"_s});
             answer(c, u"/app/v1/practice/review"_s, reviewReply(1, 1, 2));
         },
         500},
        {"/practice/review", {}, "practice_review_empty",
         [](TourContext &c) {
             answer(c, u"/app/v1/practice/review"_s, reviewReply(0, 0, 0));
         },
         500},
        {"/practice/review", {}, "practice_review_failed",
         [](TourContext &c) {
             // A 503 with the error inside `detail`, the shape the practice sync route also uses
             // for its failure.
             answer(c, u"/app/v1/practice/review"_s,
                    {503, QJsonObject{{"success", false},
                                      {"detail", QJsonObject{{"error", "service_unavailable"}, {"message", "The service is busy. Try again shortly."}}}}});
         },
         500},
        {"/results", {}, "results_chart",
         [](TourContext &c) {
             // Each history stop invalidates past-result queries before it changes what
             // `/app/v1/results` answers.
             PastResultsQuery::invalidateAll();
             answer(c, u"/app/v1/results"_s, {200, historyReply()});
             afterOpen(c, [](QQuickWindow *w) {
                 // The Physics trend toggle is clicked 300 ms after the page opens.
                 QTimer::singleShot(300, w, [w] { click(w, u"trendToggle_Physics"_s); });
             });
         },
         700},
        {"/results/s4", {}, "results_detail",
         [](TourContext &c) {
             // Opens the s4 detail, the session with the +01:00 offset in `historyReply`.
             PastResultsQuery::invalidateAll();
             answer(c, u"/app/v1/results"_s, {200, historyReply()});
         },
         500},
        {"/results/s6", {}, "results_time_analysis_detail",
         [](TourContext &c) {
             PastResultsQuery::invalidateAll();
             answer(c, u"/app/v1/results"_s, {200, historyReply()});
             // Keeps times for s6, the most recent past session, so its detail has a time analysis
             // to scroll to.
             keepQuestionTimes(u"s6"_s);
             afterOpen(c, [](QQuickWindow *w) {
                 QTimer::singleShot(300, w, [w] { scrollTo(w, u"timeAnalysis"_s); });
             });
         },
         700},
        {"/results", {}, "results_empty",
         [](TourContext &c) {
             PastResultsQuery::invalidateAll();
             answer(c, u"/app/v1/results"_s, {200, QJsonObject{{"success", true}, {"sessions", QJsonArray{}}}});
         },
         500},
        {"/results", {}, "results_failed",
         [](TourContext &c) {
             PastResultsQuery::invalidateAll();
             // Answers 200 with `success` true but no `sessions` array at all.
             answer(c, u"/app/v1/results"_s, {200, QJsonObject{{"success", true}}});
             // What the pictures after this area see: nobody signed in, no fixture results.
             signOut();
             // Clearing the fixture after setting up this last stop leaves no finished results
             // behind.
             finishedsession::setFixture(std::nullopt);
         },
         500},
    };
});

} // namespace
} // namespace tuvek::tour
