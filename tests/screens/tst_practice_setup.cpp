// The setup page's selections over a catalog: defaults, the subject's years, the question source and
// whether a start is possible, and what a start sends.
#include "features/practice/PracticeSetupBackend.h"
#include "providers/practice/CatalogProvider.h"
#include "../practice/tst_practice_controller_fixture.h"

#include <QSignalSpy>
#include <QTest>
#include "support/QmlErrorGate.h"

using namespace tuvek;
using namespace tuvek::test;

namespace {

// Three subjects where only English and Physics have years, English's newest first, so Biology
// covers the no-years case. The defaults test expects the first subject, that subject's first year
// and the first mode ("timed") to be picked from these lists.
CatalogMeta fullCatalog()
{
    CatalogMeta meta;
    meta.subjects = {"English", "Physics", "Biology"};
    meta.yearsBySubject = {{"English", {2021, 2020}}, {"Physics", {2019}}};
    meta.practiceSets = {{7, "Mock A"}, {9, "Mock B"}};
    meta.modes = {{"timed", "Timed (CBT)"}, {"untimed", "Untimed with solutions"}};
    return meta;
}

// The lambda captures meta by value, so the catalog the provider's coroutine returns does not
// depend on the argument's lifetime.
std::unique_ptr<CatalogProvider> catalogOf(CatalogMeta meta)
{
    auto provider = std::make_unique<CatalogProvider>([meta]() -> QCoro::Task<CatalogMeta> { co_return meta; });
    return provider;
}

} // namespace

// Each slot builds its own harness, provider and backend, so no selection or held request carries
// over from one test to the next.
class PracticeSetupTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaults();
    void emptyCatalogSelectsNothing();
    void subjectChangeResetsYear();
    void sourceSwitchAndCanStart();
    void requestCarriesYearOrSetOnly();
    void startRunsOneAtATime();
};

// The catalog arrives through a coroutine, so selections are read only after catalogLoading() has
// turned false; QTRY_VERIFY polls until then.
void PracticeSetupTest::defaults()
{
    PracticeHarness h;
    auto catalog = catalogOf(fullCatalog());
    // The backend gets only a raw pointer to the provider; declaring catalog before setup makes it
    // destroyed after setup.
    PracticeSetupBackend setup(catalog.get(), PracticeSession(h.notifier.get()));
    QTRY_VERIFY(!setup.catalogLoading());
    QCOMPARE(setup.mode(), QStringLiteral("timed"));
    QCOMPARE(setup.subject(), QStringLiteral("English"));
    QCOMPARE(setup.year(), 2021);
    QVERIFY(!setup.practiceSetId().isValid());  // a set is never preselected
    QCOMPARE(setup.source(), QStringLiteral("government"));
    QVERIFY(setup.canStart());
}

// With no subjects, modes, years or sets, every selection stays empty or 0, and neither the
// government nor the practice source can start.
void PracticeSetupTest::emptyCatalogSelectsNothing()
{
    PracticeHarness h;
    auto catalog = catalogOf(CatalogMeta{});
    PracticeSetupBackend setup(catalog.get(), PracticeSession(h.notifier.get()));
    QTRY_VERIFY(!setup.catalogLoading());
    QVERIFY(setup.mode().isEmpty());
    QVERIFY(setup.subject().isEmpty());
    QCOMPARE(setup.year(), 0);
    QVERIFY(!setup.canStart());
    setup.selectSource("practice");
    QVERIFY(setup.practiceSets().isEmpty());
    QVERIFY(!setup.canStart());
}

// Choosing 2020 and then Physics gives 2019, Physics' first year, rather than keeping 2020.
// Biology has no yearsBySubject entry, so its year is 0 and the government source cannot start.
void PracticeSetupTest::subjectChangeResetsYear()
{
    PracticeHarness h;
    auto catalog = catalogOf(fullCatalog());
    PracticeSetupBackend setup(catalog.get(), PracticeSession(h.notifier.get()));
    QTRY_VERIFY(!setup.catalogLoading());
    setup.selectYear(2020);
    setup.selectSubject("Physics");
    QCOMPARE(setup.year(), 2019);
    QCOMPARE(setup.years(), QVariantList{2019});
    setup.selectSubject("Biology");  // no past questions
    QCOMPARE(setup.year(), 0);
    QVERIFY(setup.years().isEmpty());
    QVERIFY(!setup.canStart());
    setup.selectSource("practice");
    setup.selectPracticeSet(9);
    QVERIFY(setup.canStart());  // a set needs no year
}

// Starts from the defaults (English, 2021, government), so waiting for canStart() also waits for
// the catalog load.
void PracticeSetupTest::sourceSwitchAndCanStart()
{
    PracticeHarness h;
    auto catalog = catalogOf(fullCatalog());
    PracticeSetupBackend setup(catalog.get(), PracticeSession(h.notifier.get()));
    QTRY_VERIFY(setup.canStart());
    setup.selectSource("practice");
    QVERIFY(!setup.canStart());  // a year is selected, but no set
    QCOMPARE(setup.year(), 2021);
    setup.selectPracticeSet(7);
    QVERIFY(setup.canStart());
    setup.selectSource("government");
    QVERIFY(setup.canStart());
    QCOMPARE(setup.year(), 2021);  // kept across the switch
    setup.selectSource("other");   // not a source: ignored
    QCOMPARE(setup.source(), QStringLiteral("government"));
}

// Both a year and a set stay selected here, but the request carries only the one the current
// source uses: the year under government, the set under practice.
void PracticeSetupTest::requestCarriesYearOrSetOnly()
{
    PracticeHarness h;
    auto catalog = catalogOf(fullCatalog());
    PracticeSetupBackend setup(catalog.get(), PracticeSession(h.notifier.get()));
    QTRY_VERIFY(setup.canStart());
    setup.selectPracticeSet(9);
    setup.selectMode("untimed");
    PracticeSetupBackend::StartRequest r = setup.request();
    QCOMPARE(r.year, std::optional<int>(2021));
    QVERIFY(!r.practiceSetId);
    QCOMPARE(r.mode, QStringLiteral("untimed"));
    setup.selectSource("practice");
    r = setup.request();
    QVERIFY(!r.year);
    QCOMPARE(r.practiceSetId, std::optional<qint64>(9));
    QCOMPARE(r.source, QStringLiteral("practice"));

    // What reaches the server follows request(): practice_set_id 9, and the year either left out
    // or sent as null.
    setup.start();
    QTRY_COMPARE(h.server.count("start"), 1);
    const QJsonObject sent = h.server.last("start").json();
    QCOMPARE(sent.value("practice_set_id").toInteger(), 9);
    QVERIFY(!sent.contains("year") || sent.value("year").isNull());
}

// The server holds every "start" request, so the first start stays pending while start() is called
// twice more. starting() is true during that time, and the extra calls must send nothing.
void PracticeSetupTest::startRunsOneAtATime()
{
    PracticeHarness h;
    h.server.hold("start");
    auto catalog = catalogOf(fullCatalog());
    PracticeSetupBackend setup(catalog.get(), PracticeSession(h.notifier.get()));
    QTRY_VERIFY(setup.canStart());
    QSignalSpy starting(&setup, &PracticeSetupBackend::startingChanged);
    setup.start();
    QVERIFY(setup.starting());
    setup.start();
    setup.start();
    QTRY_COMPARE(h.server.heldCount(), 1);
    // Gives any late duplicate request time to reach the server before the count is checked.
    PracticeHarness::settle(100);
    QCOMPARE(h.server.count("start"), 1);
    // Holding is turned off before the held request is released, so a further start after this
    // would be answered rather than held, and would still show in the count.
    h.server.hold("start", false);
    h.server.release();
    QTRY_VERIFY(!setup.starting());
    QCOMPARE(h.server.count("start"), 1);
}

TUVEK_QML_TEST_MAIN(PracticeSetupTest)
#include "tst_practice_setup.moc"
