// The practice engine against the reference service (started as a child process), where the service's
// own rules decide the outcome: which of two answers to a question it keeps when the computer's local
// clock reading went back (a time zone changed between two runs, a daylight-saving fall-back inside one
// run), and where a resumed session continues after the app was killed before its last moves were sent.
// Each "run" is a controller of its own over the same preferences file; a kill is a controller dropped
// without leaving.
#include "ServiceProcess.h"

#include "core/ApiClient.h"
#include "core/MemorySecureStorage.h"
#include "core/Preferences.h"
#include "providers/practice/PracticeNotifier.h"
#include "services/practice/PracticeOutbox.h"
#include "services/practice/PracticeService.h"
#include "support/Await.h"
#include "support/FakeClock.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <cstdlib>
#include <ctime>

using namespace tuvek;
using namespace tuvek::test;
using namespace std::chrono;

namespace {

// The process's local time zone (as a new run on a computer set to it would have).
void setZone(const char *zone)
{
    qputenv("TZ", zone);
    tzset();
}

class AgainstService : public QObject
{
    Q_OBJECT

    ServiceProcess m_service;
    QTemporaryDir m_dir;
    MemorySecureStorage m_storage;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<PracticeOutbox> m_outbox;
    QString m_token;
    int m_candidates = 0;

    // A run of the app: a controller of its own on `clock`, over the shared preferences file.
    std::unique_ptr<PracticeNotifier> run(FakeClock &clock)
    {
        PracticeNotifier::Dependencies deps;
        deps.service = std::make_unique<PracticeService>(m_api.get());
        deps.outbox = m_outbox.get();
        deps.clock = &clock;
        deps.preferences = m_preferences.get();
        return std::make_unique<PracticeNotifier>(std::move(deps));
    }

    static void start(PracticeNotifier &notifier, const QString &mode)
    {
        QVERIFY2(await(notifier.startPractice(mode, std::nullopt, QStringLiteral("government"),
                                              QStringLiteral("Use of English"), 2019)),
                 qPrintable(notifier.error()));
    }

    // The letter the service holds for a question of the candidate's open session.
    QString heldLetter(qint64 questionId)
    {
        const HttpResult r = m_service.get(QStringLiteral("/app/v1/practice/current"), {},
                                           ServiceProcess::bearer(m_token));
        return r.json.value("local").toObject().value("answers").toObject().value(QString::number(questionId))
            .toObject().value("letter").toString();
    }
    PracticePosition keptPosition(const QString &sessionId)
    {
        return await(m_outbox->positionFor(sessionId)).value_or(SavedPosition{}).position;
    }
    QJsonObject serverLocal()
    {
        return m_service.get(QStringLiteral("/app/v1/practice/current"), {}, ServiceProcess::bearer(m_token))
            .json.value("local").toObject();
    }

    // Waits until the answers given are on disk, lets the debounced sync go and waits until the sync run
    // it joined has ended: a move made while a run is on its way would go out with that run, not with
    // the next debounce (the callers wait for the sync's effect on the service).
    static void synced(PracticeNotifier &notifier, FakeClock &clock)
    {
        QTRY_VERIFY(notifier.allSaved());
        QSignalSpy idle(&notifier, &PracticeNotifier::flushIdle);
        clock.advance(PracticeNotifier::flushDelay);
        QTRY_VERIFY(idle.count() > 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_service.start());
    }

    void init()
    {
        // A fresh candidate and a fresh computer for every case.
        m_token = m_service.newCandidate(QStringLiteral("0807%1").arg(++m_candidates, 7, 10, QLatin1Char('0')));
        QVERIFY(!m_token.isEmpty());
        m_storage.values = {{QStringLiteral("access_token"), m_token}};
        ApiClient::Config config;
        config.baseUrl = m_service.base();
        config.connectTimeout = milliseconds(2000);
        config.receiveTimeout = milliseconds(5000);
        config.storage = &m_storage;
        m_api = std::make_unique<ApiClient>(config);
        m_preferences = std::make_unique<Preferences>(m_dir.filePath(QStringLiteral("prefs-%1.json").arg(m_candidates)));
        m_outbox = std::make_unique<PracticeOutbox>(m_preferences.get());
    }

    void cleanup()
    {
        m_outbox.reset();
        m_preferences.reset();
        m_api.reset();
        qunsetenv("TZ");
        tzset();
    }

    // The candidate answers with the computer's zone at UTC+9; the zone is set to UTC-5 before the next run
    // (the local reading goes back 14 hours), and the candidate changes the answer: the change wins.
    void changedAnswerWinsAfterTheZoneWentBack()
    {
        const QDateTime instant(QDate(2026, 3, 2), QTime(0, 0), QTimeZone::utc());
        setZone("Asia/Tokyo");
        FakeClock first(instant);
        auto one = run(first);
        start(*one, QStringLiteral("untimed_solution"));
        const qint64 question = one->session()->currentQuestion()->id;
        await(one->answer(QStringLiteral("A")));
        const QString firstReading = first.now().toLocalTime().toString(Qt::ISODate);
        synced(*one, first);
        QTRY_COMPARE(heldLetter(question), QStringLiteral("A"));
        QCOMPARE(await(one->leave()), 0);
        one.reset();

        setZone("America/New_York");
        FakeClock second(instant.addSecs(600));
        QVERIFY(second.now().toLocalTime().toString(Qt::ISODate) < firstReading);
        auto two = run(second);
        QVERIFY(await(two->resumeSession()));
        QCOMPARE(two->session()->currentQuestion()->id, question);
        await(two->answer(QStringLiteral("B")));
        synced(*two, second);
        QTRY_COMPARE(heldLetter(question), QStringLiteral("B"));
    }

    // Inside one run the clocks fall back an hour (British summer time ends at 02:00): an answer changed
    // 40 minutes after the first reads an earlier local time, and still wins.
    void changedAnswerWinsAcrossAFallBack()
    {
        setZone("Europe/London");
        FakeClock clock(QDateTime(QDate(2025, 10, 26), QTime(0, 30), QTimeZone::utc())); // 01:30 BST
        auto one = run(clock);
        start(*one, QStringLiteral("untimed_solution"));
        const qint64 question = one->session()->currentQuestion()->id;
        await(one->answer(QStringLiteral("A")));
        synced(*one, clock);
        QTRY_COMPARE(heldLetter(question), QStringLiteral("A"));
        const QString before = clock.now().toLocalTime().toString(Qt::ISODate);
        clock.advance(minutes(40));
        QVERIFY(clock.now().toLocalTime().toString(Qt::ISODate) < before); // 01:10 GMT
        await(one->answer(QStringLiteral("C")));
        synced(*one, clock);
        QTRY_COMPARE(heldLetter(question), QStringLiteral("C"));
    }

    // Killed a few moves after the last sync, the app resumes where the candidate was (here in another
    // subject), not at the older place the service heard of; then the service hears of it.
    void resumeReturnsToTheClientsOwnLaterPlace()
    {
        FakeClock clock;
        auto one = run(clock);
        start(*one, QStringLiteral("timed"));
        const QStringList order = one->session()->subjectOrder;
        QVERIFY(order.size() > 1);
        await(one->next());
        await(one->next());
        synced(*one, clock);
        QTRY_COMPARE(serverLocal().value("current_question_index").toInt(), 2);
        const JumpTarget toSubject{.question = std::nullopt, .subject = order.at(1)};
        await(one->jump(toSubject));
        await(one->next());
        await(one->next());
        await(one->next());
        QCOMPARE(one->currentIndex(), 3);
        // Kept beside the outbox at once (a kill a moment later finds it there).
        const QString sid = one->sessionId();
        QTRY_COMPARE(keptPosition(sid), (PracticePosition{order.at(1), 3, {}}));
        one.reset(); // killed: the last moves never reached the service
        QCOMPARE(serverLocal().value("current_subject").toString(), order.at(0));

        FakeClock later(clock.now().addSecs(30));
        auto two = run(later);
        QVERIFY(await(two->resumeSession()));
        QCOMPARE(two->currentSubject(), order.at(1));
        QCOMPARE(two->currentIndex(), 3);
        QCOMPARE(two->state().question()->number, 4);
        // The resumed place is reported to the service with the next sync.
        later.advance(PracticeNotifier::flushDelay);
        QTRY_COMPARE(serverLocal().value("current_subject").toString(), order.at(1));
        QCOMPARE(serverLocal().value("current_question_index").toInt(), 3);
    }

    // The session moved on elsewhere (another computer) after this one last reported: the service's
    // position is the newer one, and the resume follows it.
    void resumeFollowsTheServiceWhenTheSessionMovedElsewhere()
    {
        FakeClock clock;
        auto one = run(clock);
        start(*one, QStringLiteral("untimed_solution"));
        const QString sessionId = one->sessionId();
        const QString subject = one->currentSubject();
        await(one->next());
        synced(*one, clock);
        QTRY_COMPARE(serverLocal().value("current_question_index").toInt(), 1);
        await(one->next());
        await(one->next());
        QTRY_COMPARE(keptPosition(sessionId).questionIndex, 3);
        one.reset();

        const HttpResult moved = m_service.post(
            QStringLiteral("/app/v1/practice/sync"),
            QJsonObject{{"session_id", sessionId}, {"answers", QJsonArray()},
                        {"position", QJsonObject{{"subject", subject}, {"question_index", 5},
                                                 {"subjects_completed", QJsonArray()}}}},
            ServiceProcess::bearer(m_token));
        QVERIFY(moved.json.value("success").toBool());

        FakeClock later(clock.now().addSecs(30));
        auto two = run(later);
        QVERIFY(await(two->resumeSession()));
        QCOMPARE(two->currentIndex(), 5);
    }
};

} // namespace

QTEST_GUILESS_MAIN(AgainstService)
#include "tst_practice_against_service.moc"
