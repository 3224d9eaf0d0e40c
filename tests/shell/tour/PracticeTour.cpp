// Further pictures of the practice screens: setup (loading, failed with "Try again", past questions,
// practice set, a highlighted subject, the resume offer), the timed screen with the timer orange and
// red, a 10-minute session's full bar, untimed feedback, the reveal, jump (opened with J, a subject row
// focused) and navigator sheets, the key map, both submit dialogs, the leave dialog (also with an answer
// the disk refused, and the warning when it can be neither saved nor sent) and leaving, a question
// without options, one with a table and a diagram and one with a 900 px diagram fitted, the navigator
// following question 58; the examination aids: the calculator, both time warnings, the largest text size
// and high contrast; the pace cue behind, ahead and on pace (and in the largest text with high contrast).
#include "TourFixtures.h"

#include "core/ApiException.h"
#include "core/Preferences.h"
#include "features/practice/PracticeSetupBackend.h"
#include "providers/practice/CatalogProvider.h"
#include "providers/practice/PracticeNotifier.h"
#include "support/Await.h"
#include "support/ReadOnlyFolder.h"
#include "support/ScreenQuery.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QImage>
#include <QJsonArray>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QPainter>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <coroutine>
#include <memory>
#include <vector>

namespace tuvek::tour {
namespace {

using namespace Qt::StringLiterals;

// What the practice routes answer for the stop being set up.
struct Scenario {
    QString mode = u"timed"_s;
    int elapsedSeconds = 0;
    bool activeSession = false;
    QJsonArray firstQuestions;  // replaces the first questions of the English pack when given
    QString sessionId = u"TOUR1"_s;
    int durationMinutes = 120;
    int questions = 40;         // per subject
    int startIndex = 0;         // the question the session resumes at (0-based)
    bool holdSync = false;      // syncs get no answer (the page stays leaving)
    int answered = 0;           // English questions the server already holds answers to
    bool syncFails = false;     // the service answers every sync with an error
};
Scenario &scenario()
{
    static Scenario s;
    return s;
}

const QStringList kSubjects{u"Use of English"_s, u"Physics"_s, u"Chemistry"_s, u"Biology"_s};

QJsonObject packFor(const QString &subject)
{
    const QStringList stems{
        u"Choose the option nearest in meaning to the word in italics: The manager's decision was *arbitrary*."_s,
        u"A body moving in a circle at constant speed has"_s,
        u"Which of these is an alkali metal?"_s,
    };
    QJsonArray questions;
    const int base = int(kSubjects.indexOf(subject) + 1) * 100;
    for (int n = 1; n <= scenario().questions; ++n) {
        questions.append(QJsonObject{
            {"id", base + n},
            {"question_text", stems.at(n % stems.size())},
            {"options", QJsonObject{{"A", "random and unreasonable"}, {"B", "carefully considered"},
                                    {"C", "widely accepted"}, {"D", "open to question"}}},
            {"correct_answer", "A"},
            {"explanation", "*Arbitrary* means based on chance or whim rather than on reason."},
        });
    }
    if (subject == kSubjects.first()) {
        for (int i = 0; i < scenario().firstQuestions.size(); ++i)
            questions.replace(i, scenario().firstQuestions.at(i));
    }
    return QJsonObject{{"subject", subject}, {"questions", questions}};
}

QJsonObject heldAnswers()
{
    QJsonObject answers;
    for (int n = 1; n <= scenario().answered; ++n)
        answers.insert(QString::number(100 + n), QJsonObject{{"letter", "A"}});
    return answers;
}

QJsonObject startReply()
{
    const QDateTime started(QDate(2026, 12, 15), QTime(8, 0), Qt::UTC);
    return QJsonObject{
        {"success", true},
        {"session_id", scenario().sessionId},
        {"question", QJsonObject{{"subject", kSubjects.first()},
                                 {"subject_names", QJsonArray::fromStringList(kSubjects)},
                                 {"mode", scenario().mode},
                                 {"question_number", 1},
                                 {"session_started_at", started.toString(Qt::ISODate)},
                                 {"server_now", started.addSecs(scenario().elapsedSeconds).toString(Qt::ISODate)},
                                 {"exam_duration_minutes", scenario().durationMinutes}}},
        {"pack", packFor(kSubjects.first())},
        {"local", QJsonObject{{"subjects_completed", QJsonArray{"Physics"}},
                              {"current_question_index", scenario().startIndex},
                              {"answers", heldAnswers()}}},
    };
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A 900 px wide diagram: a number line from 0 to 10 with marked points, wider than any question column.
QByteArray wideDiagramPng()
{
    QImage image(900, 240, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1E, 0x3A, 0x8A), 4));
    p.drawLine(40, 140, 860, 140);
    QFont font = p.font();
    font.setPixelSize(22);
    p.setFont(font);
    for (int i = 0; i <= 10; ++i) {
        const int x = 40 + i * 82;
        p.drawLine(x, 125, x, 155);
        p.drawText(QRect(x - 20, 165, 40, 30), Qt::AlignCenter, QString::number(i));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE5, 0x39, 0x35));
    for (int i : {2, 5, 9})
        p.drawEllipse(QPoint(40 + i * 82, 140), 11, 11);
    p.setPen(Qt::black);
    p.drawText(QRect(40, 40, 820, 40), Qt::AlignCenter, u"P, Q and R on the number line"_s);
    p.end();
    return pngBytes(image);
}

QByteArray diagramPng()
{
    QImage image(320, 180, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1E, 0x3A, 0x8A), 3));
    p.drawLine(30, 150, 290, 150);
    p.drawLine(30, 150, 30, 20);
    p.setPen(QPen(QColor(0xE5, 0x39, 0x35), 3));
    p.drawLine(30, 150, 260, 40);
    p.setPen(Qt::black);
    p.drawText(240, 170, "time (s)");
    p.drawText(36, 20, "v (m/s)");
    p.end();
    return pngBytes(image);
}

void addRoutes(TourContext &c)
{
    static bool added = false;
    if (added)
        return;
    added = true;
    auto &http = c.server.http();
    http.route("/app/v1/practice/start", [] {
        if (scenario().activeSession)
            return QHttpServerResponse(QJsonObject{{"success", false}, {"error", "active_session"},
                                                   {"message", "You have an unfinished session."}});
        return QHttpServerResponse(startReply());
    });
    http.route("/app/v1/practice/pack", [](const QHttpServerRequest &request) {
        const QString subject = QUrlQuery(request.url()).queryItemValue(u"subject"_s, QUrl::FullyDecoded);
        return QHttpServerResponse(QJsonObject{{"success", true}, {"pack", packFor(subject)}});
    });
    http.route("/app/v1/practice/sync", [](const QHttpServerRequest &, QHttpServerResponder &&responder) {
        static std::vector<std::unique_ptr<QHttpServerResponder>> held;
        if (!scenario().holdSync) {
            held.clear();  // answered by closing
            if (scenario().syncFails) {
                responder.write(QJsonDocument(QJsonObject{{"detail", QJsonObject{{"error", "server_error"},
                                                                                  {"message", "Try again later."}}}}),
                                QHttpServerResponder::StatusCode::ServiceUnavailable);
                return;
            }
            responder.write(QJsonDocument(QJsonObject{{"success", true}}));
            return;
        }
        held.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
    });
    http.route("/static/diagram.png", [] { return QHttpServerResponse("image/png", diagramPng()); });
    http.route("/static/number-line.png", [] { return QHttpServerResponse("image/png", wideDiagramPng()); });
}

// Never resumed: keeps a catalog loading for the whole tour.
struct Never {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
};

// A catalog that could not be loaded (the server was not reached).
CatalogProvider *failedCatalog()
{
    static CatalogProvider *failed = new CatalogProvider([]() -> QCoro::Task<CatalogMeta> {
        throw ApiException(u"network_error"_s, u"Could not reach the server. Check your connection."_s);
        co_return CatalogMeta{};
    }, qApp);
    return failed;
}

// A catalog for the setup pages; `ready` false keeps it loading.
CatalogProvider *tourCatalog(bool ready)
{
    static CatalogProvider *loaded = new CatalogProvider([]() -> QCoro::Task<CatalogMeta> {
        CatalogMeta meta;
        meta.subjects = {u"Use of English"_s, u"Mathematics"_s, u"Physics"_s, u"Chemistry"_s};
        meta.yearsBySubject = {{u"Use of English"_s, {2023, 2022, 2021}}, {u"Physics"_s, {2022}}};
        meta.practiceSets = {{3, u"Mock UTME 1"_s}, {4, u"Mock UTME 2"_s}};
        meta.modes = {{u"timed"_s, u"Timed exam (CBT)"_s}, {u"untimed"_s, u"Untimed with solutions"_s},
                      {u"untimed_solution"_s, u"Untimed without solutions"_s}};
        co_return meta;
    }, qApp);
    static CatalogProvider *waiting = new CatalogProvider([]() -> QCoro::Task<CatalogMeta> {
        co_await Never{};
        co_return CatalogMeta{};
    }, qApp);
    return ready ? loaded : waiting;
}

// The app's data folder (outbox and all) made read-only for a stop; the next stop's setup makes it
// writable again.
std::unique_ptr<test::ReadOnlyFolder> &readOnlyData()
{
    static std::unique_ptr<test::ReadOnlyFolder> folder;
    return folder;
}

// Answers B while the data folder is read-only and the service refuses syncs (the answer stays unsaved),
// then clicks `names`.
std::function<void(QQuickWindow *)> answerUnsaved(QStringList names)
{
    return [names](QQuickWindow *w) {
        readOnlyData() = std::make_unique<test::ReadOnlyFolder>(QFileInfo(Preferences::instance()->filePath()).absolutePath());
        if (!readOnlyData()->active())
            qWarning("[Tour] The data folder could not be made read-only: the answer is saved.");
        click(w, u"option_B"_s);
        if (!QTest::qWaitFor([] { return PracticeNotifier::instance()->saveState() == SaveState::Unsaved; }, 3000))
            qWarning("[Tour] The answer was not reported unsaved.");
        for (const QString &n : names)
            click(w, n);
    };
}

std::function<void(TourContext &)> setupWith(bool ready, std::function<void(QQuickWindow *)> action = {},
                                             bool activeSession = false)
{
    return [=](TourContext &c) {
        addRoutes(c);
        readOnlyData().reset();
        scenario().activeSession = activeSession;
        PracticeSetupBackend::setDefaultCatalog(tourCatalog(ready));
        if (action)
            afterOpen(c, action);
    };
}

std::function<void(TourContext &)> sessionWith(Scenario s, std::function<void(QQuickWindow *)> action = {})
{
    return [=](TourContext &c) {
        addRoutes(c);
        // A session of its own for every stop: answers of an earlier stop stay in the outbox for theirs.
        static int stops = 0;
        readOnlyData().reset();
        scenario() = s;
        scenario().sessionId = u"TOUR%1"_s.arg(++stops);
        PracticeNotifier::instance()->reset();
        test::await(PracticeNotifier::instance()->startPractice(s.mode, std::nullopt, u"government"_s,
                                                               kSubjects.first(), 2021));
        if (action)
            afterOpen(c, action);
    };
}

Scenario timed(int elapsed)
{
    Scenario s;
    s.elapsedSeconds = elapsed;
    return s;
}

Scenario offline(Scenario s)
{
    s.syncFails = true;
    return s;
}

Scenario untimed()
{
    Scenario s;
    s.mode = u"untimed"_s;
    return s;
}

// The look a stop is taken in, set before its session opens.
std::function<void(TourContext &)> inLook(AppTheme::TextSize size, bool highContrast,
                                          std::function<void(TourContext &)> setup)
{
    return [=](TourContext &c) {
        setDisplay(size, highContrast);
        setup(c);
    };
}

// The engine's time warning with `secondsLeft` left, as its clock sends it.
std::function<void(QQuickWindow *)> warn(int secondsLeft)
{
    return [secondsLeft](QQuickWindow *) { Q_EMIT PracticeNotifier::instance()->timeWarning(secondsLeft); };
}

using KeyList = QList<std::pair<Qt::Key, Qt::KeyboardModifiers>>;

// Presses `keys` one by one: the first once the page has come in (the examination's keys act only on the
// page on top), each next one `frames` turns of the event loop later, each of which steps the tour's
// animations, so that a sheet a key opened has come up and holds the focus.
void pressInTurn(QPointer<QQuickWindow> w, KeyList keys, int frames)
{
    if (!w || keys.isEmpty())
        return;
    auto *stack = w->property("stackView").value<QQuickItem *>();
    if (frames > 0 || (stack && stack->property("busy").toBool())) {
        QTimer::singleShot(0, w, [=] { pressInTurn(w, keys, std::max(0, frames - 1)); });
        return;
    }
    QTest::keyClick(w, keys.first().first, keys.first().second);
    pressInTurn(w, keys.mid(1), 25);
}

// Keys pressed in the window, in order.
std::function<void(QQuickWindow *)> press(KeyList keys)
{
    return [keys](QQuickWindow *w) { pressInTurn(w, keys, 5); };
}

// A timed examination `elapsed` seconds in with `answered` questions answered (160 questions in 120
// minutes: 45 s each).
Scenario paced(int elapsed, int answered)
{
    Scenario s = timed(elapsed);
    s.answered = answered;
    return s;
}

Scenario withFirstQuestion(QJsonObject question)
{
    Scenario s = timed(1800);
    s.firstQuestions = QJsonArray{question};
    return s;
}

const TourArea practice(30, [] {
    auto clickAll = [](QStringList names) {
        return [names](QQuickWindow *w) {
            for (const QString &n : names)
                click(w, n);
        };
    };
    return QList<TourStop>{
        {"/practice/setup", {}, "practice_setup_loading", setupWith(false)},
        {"/practice/setup", {}, "practice_setup_failed",
         [](TourContext &) { PracticeSetupBackend::setDefaultCatalog(failedCatalog()); }},
        {"/practice/setup", {}, "practice_setup_past", setupWith(true)},
        {"/practice/setup", {}, "practice_setup_set", setupWith(true, clickAll({"source_practice"}))},
        {"/practice/setup", {}, "practice_resume_dialog", setupWith(true, clickAll({"startButton"}), true), 600},
        {"/practice/setup", {}, "practice_setup_list_highlight",
         setupWith(true, [](QQuickWindow *w) {
             if (auto *box = qobject_cast<QQuickItem *>(test::findOnCurrentScreen(w, u"subjectBox"_s))) {
                 box->forceActiveFocus(Qt::TabFocusReason);
                 QTest::keyClick(w, Qt::Key_Space);
                 QTest::keyClick(w, Qt::Key_Down);
             }
         }), 400},
        {"/practice", {}, "practice_timed_orange", sessionWith(timed(7200 - 540), clickAll({"option_B"}))},
        {"/practice", {}, "practice_timed_red", sessionWith(timed(7200 - 45))},
        {"/practice", {}, "practice_untimed_wrong", sessionWith(untimed(), clickAll({"option_C"}))},
        {"/practice", {}, "practice_untimed_right", sessionWith(untimed(), clickAll({"option_A"}))},
        {"/practice", {}, "practice_reveal", sessionWith(untimed(), clickAll({"skipButton"})), 400},
        {"/practice", {}, "practice_jump", sessionWith(timed(600), clickAll({"jumpButton"}))},
        {"/practice", {}, "practice_jump_keys",
         sessionWith(timed(600), press({{Qt::Key_J, {}}, {Qt::Key_Tab, {}}, {Qt::Key_Tab, {}}, {Qt::Key_Down, {}}})), 400},
        {"/practice", {}, "practice_key_map", sessionWith(timed(600), press({{Qt::Key_F1, {}}})), 400},
        {"/practice", {}, "practice_navigator", sessionWith(timed(1200), clickAll({"option_A", "navigatorButton"}))},
        {"/practice", {}, "practice_submit_exam", sessionWith(timed(1200), clickAll({"submitButton"}))},
        {"/practice", {}, "practice_submit_anyway",
         sessionWith(timed(1200), clickAll({"submitButton", "submitYButton"})), 400},
        {"/practice", {}, "practice_leave", sessionWith(untimed(), clickAll({"closeButton"}))},
        {"/practice", {}, "practice_leave_unsaved", sessionWith(offline(timed(1200)), answerUnsaved({"closeButton"})), 400},
        {"/practice", {}, "practice_leave_not_saved",
         sessionWith(offline(timed(1200)), answerUnsaved({"closeButton", "leaveButton"})), 3500},
        {"/practice", {}, "practice_leaving",
         sessionWith([] { Scenario s = timed(1200); s.holdSync = true; return s; }(),
                     clickAll({"option_B", "closeButton", "leaveButton"})), 300},
        {"/practice", {}, "practice_timer_demo",
         sessionWith([] { Scenario s; s.durationMinutes = 10; return s; }())},
        {"/practice", {}, "practice_navigator_follows",
         sessionWith([] { Scenario s = timed(2400); s.questions = 60; s.startIndex = 57; return s; }())},
        {"/practice", {}, "practice_calculator", sessionWith(timed(1800), clickAll({"option_C", "calculatorButton"}))},
        {"/practice", {}, "practice_warning_10", sessionWith(timed(7200 - 600), warn(600))},
        {"/practice", {}, "practice_warning_5", sessionWith(timed(7200 - 300), warn(300))},
        {"/practice", {}, "practice_text_extra_large",
         inLook(AppTheme::ExtraLarge, false, sessionWith(timed(1800), clickAll({"option_B"})))},
        {"/practice", {}, "practice_high_contrast",
         inLook(AppTheme::Normal, true, sessionWith(timed(1800), clickAll({"option_B"})))},
        {"/practice", {}, "practice_high_contrast_feedback",
         inLook(AppTheme::Normal, true, sessionWith(untimed(), clickAll({"option_C"})))},
        {"/practice", {}, "practice_pace_behind", sessionWith(paced(2400, 20)), 400},
        {"/practice", {}, "practice_pace_ahead", sessionWith(paced(900, 26)), 400},
        {"/practice", {}, "practice_pace_on", sessionWith(paced(1350, 30)), 400},
        {"/practice", {}, "practice_pace_high_contrast",
         inLook(AppTheme::ExtraLarge, true, sessionWith(paced(2400, 20))), 400},
        {"/practice", {}, "practice_no_options",
         sessionWith(withFirstQuestion(QJsonObject{{"id", 101}, {"question_text", "Complete the sentence: The results ___ announced tomorrow."},
                                                   {"options", QJsonObject{}}}))},
        {"/practice", {}, "practice_table_diagram",
         sessionWith(withFirstQuestion(QJsonObject{
             {"id", 101},
             {"question_text",
              "<p>The table shows the speed of a car. Use it and the graph to find the acceleration.</p>"
              "<table border=\"1\" cellpadding=\"6\" cellspacing=\"0\"><tr><th>t (s)</th><th>0</th><th>2</th><th>4</th></tr>"
              "<tr><td>v (m/s)</td><td>0</td><td>6</td><td>12</td></tr></table>"
              "<p><img src=\"/static/diagram.png\"></p>"},
             {"options", QJsonObject{{"A", "3 m/s<sup>2</sup>"}, {"B", "6 m/s<sup>2</sup>"},
                                     {"C", "12 m/s<sup>2</sup>"}, {"D", "1.5 m/s<sup>2</sup>"}}}})),
         800},
        {"/practice", {}, "practice_wide_picture",
         sessionWith(withFirstQuestion(QJsonObject{
             {"id", 101},
             {"question_text",
              "![Number line with points P, Q and R](/static/number-line.png)\n\n"
              "P, Q and R are marked on the number line above. What is the distance from P to R?"},
             {"options", QJsonObject{{"A", "5"}, {"B", "7"}, {"C", "9"}, {"D", "11"}}}})),
         800},
    };
});

} // namespace
} // namespace tuvek::tour
