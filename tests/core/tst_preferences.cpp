/*
 * Tests Preferences, a string key-value store kept in a JSON file. It covers round trips through a
 * reload, recovery from damaged files, failed writes, use through DemoStorage, survival of a
 * killed writer, and use from two threads. init gives every test function a fresh temporary
 * directory, and path() points one folder below it, so the store must create that folder itself.
 * Most tests write through one instance and check by opening a second Preferences on the same
 * path, since only a new instance shows what reached the file. The crash test runs the separate
 * writer program TUVEK_PREFS_WRITER and kills it at random moments.
 */
#include "PrefsPayload.h"

#include "core/Preferences.h"
#include "services/practice/DemoStorage.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using tuvek::DemoStorage;
using tuvek::Preferences;
using tuvek::PreferencesException;

class PreferencesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void valuesPersistAndAreVisibleAtOnce();
    void everyTextReadsBackAfterAReload_data();
    void everyTextReadsBackAfterAReload();
    void damagedFileReadsEmptyAndIsReplaced_data();
    void damagedFileReadsEmptyAndIsReplaced();
    void failedWriteThrowsAndKeepsTheOldValue();
    void demoStorage();
    void killedWriterLeavesOldOrNewContent();
    void writersOnTwoThreadsLoseNothing();

private:
    // Held by unique_ptr so init can replace the directory for each test; the old one and its
    // files are removed when replaced.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path() const { return m_dir->filePath(QStringLiteral("prefs/preferences.json")); }
};

void PreferencesTest::init()
{
    // QtTest calls init before each test function, and before each data row of a data-driven one.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void PreferencesTest::valuesPersistAndAreVisibleAtOnce()
{
    {
        Preferences prefs(path());
        // A key never written reads as nullopt, not as an empty string.
        QCOMPARE(prefs.getString("practice_outbox_v1"), std::nullopt);
        prefs.setString("practice_outbox_v1", R"([{"q":1,"a":"B"}])");
        QCOMPARE(prefs.getString("practice_outbox_v1"), std::optional<QString>(R"([{"q":1,"a":"B"}])"));
        prefs.setString("inbox_last_seen_id", "41");
        // A later set replaces the earlier value; the reload below expects 42.
        prefs.setString("inbox_last_seen_id", "42");
        prefs.setString("note", "Ọ̀rọ̀ 🎓");
        prefs.remove("note");
        QCOMPARE(prefs.getString("note"), std::nullopt);
        // Removing a key that was never set must not throw.
        prefs.remove("never-there");
    }
    // Opened after the first instance is destroyed, so the values must come from the file.
    Preferences reopened(path());
    QCOMPARE(reopened.getString("practice_outbox_v1"), std::optional<QString>(R"([{"q":1,"a":"B"}])"));
    QCOMPARE(reopened.getString("inbox_last_seen_id"), std::optional<QString>("42"));
    QCOMPARE(reopened.getString("note"), std::nullopt);
}

// Any string is kept as it was given: a leading U+FEFF (which Qt's JSON reader drops from the start of a
// text) and lone UTF-16 surrogates, in values and in keys.
void PreferencesTest::everyTextReadsBackAfterAReload_data()
{
    QTest::addColumn<QString>("text");
    // The text itself looks like a JSON object with a BOM in front, so a store that wrote it raw
    // could lose the BOM on reading.
    QTest::newRow("leading U+FEFF") << (QChar(0xfeff) + QStringLiteral("{\"S|1\":{}}"));
    QTest::newRow("U+FEFF after an escape") << (QStringLiteral("a\n") + QChar(0xfeff) + QChar(0xfeff));
    QTest::newRow("lone surrogates") << (QChar(0xdc00) + QStringLiteral("x") + QChar(0xd800));
}

void PreferencesTest::everyTextReadsBackAfterAReload()
{
    QFETCH(QString, text);
    {
        Preferences prefs(path());
        prefs.setString(QStringLiteral("value"), text);
        // The same text also serves as a key, since keys pass through the JSON writer as well.
        prefs.setString(text, QStringLiteral("key"));
    }
    Preferences reopened(path());
    QCOMPARE(reopened.getString(QStringLiteral("value")), std::optional<QString>(text));
    QCOMPARE(reopened.getString(text), std::optional<QString>(QStringLiteral("key")));
}

void PreferencesTest::damagedFileReadsEmptyAndIsReplaced_data()
{
    QTest::addColumn<QByteArray>("content");
    // The length 10 is given explicitly so the embedded zero byte is kept.
    QTest::newRow("garbage") << QByteArray("\x00\xff\x13garbage", 10);
    QTest::newRow("cut short") << QByteArray(R"({"demo_guest_session_key":"abc)");
    QTest::newRow("not an object") << QByteArray(R"(["a","b"])");
    QTest::newRow("empty") << QByteArray();
}

void PreferencesTest::damagedFileReadsEmptyAndIsReplaced()
{
    QFETCH(QByteArray, content);
    // The folder is made by hand because the file is written before any Preferences exists.
    QVERIFY(QDir().mkpath(QFileInfo(path()).absolutePath()));
    QFile file(path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    Preferences prefs(path());
    QCOMPARE(prefs.getString("demo_guest_session_key"), std::nullopt);
    // This write must replace the damaged content with a valid object holding only the new key, as
    // the parse below checks.
    prefs.setString("inbox_last_seen_id", "9");

    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    QCOMPARE(doc.object(), QJsonObject({{"inbox_last_seen_id", "9"}}));
    QCOMPARE(Preferences(path()).getString("inbox_last_seen_id"), std::optional<QString>("9"));
}

void PreferencesTest::failedWriteThrowsAndKeepsTheOldValue()
{
    // The folder of the file is a plain file: nothing can be created there (even for root).
    const QString blocker = m_dir->filePath(QStringLiteral("blocker"));
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // The path runs through a regular file, so neither the folder nor any file inside it can be
    // created.
    Preferences prefs(blocker + QStringLiteral("/preferences.json"));
    bool threw = false;
    try {
        prefs.setString("demo_guest_session_key", "k1");
    } catch (const PreferencesException &e) {
        // Only a PreferencesException with a non-empty message counts; any other exception escapes
        // and fails the test.
        threw = !e.message().isEmpty();
    }
    QVERIFY(threw);
    // After the failed write the store still reads the key as absent, not as the value that could
    // not be saved.
    QCOMPARE(prefs.getString("demo_guest_session_key"), std::nullopt);
}

void PreferencesTest::demoStorage()
{
    Preferences prefs(path());
    // DemoStorage is static and reaches the store through Preferences::setInstance; the instance
    // is cleared before prefs goes out of scope.
    Preferences::setInstance(&prefs);
    QCOMPARE(DemoStorage::key(), std::nullopt);
    DemoStorage::save("guest-1", "timed");
    DemoStorage::save("guest-2", "untimed_solution");
    // A second save overwrites both key and mode rather than adding to them.
    QCOMPARE(DemoStorage::key(), std::optional<QString>("guest-2"));
    Preferences::setInstance(nullptr);
    Preferences reopened(path());
    QCOMPARE(reopened.getString("demo_guest_session_key"), std::optional<QString>("guest-2"));
    QCOMPARE(reopened.getString("demo_guest_mode"), std::optional<QString>("untimed_solution"));
}

void PreferencesTest::killedWriterLeavesOldOrNewContent()
{
    {
        Preferences seed(path());
        // Payload 0 and counter 0 are the starting point passed to the first writer.
        seed.setString("value", prefs_payload::make(0));
        seed.setString("counter", "0");
    }
    int last = 0;
    int lastCounter = 0;
    int progressed = 0;
    auto *random = QRandomGenerator::global();
    for (int round = 0; round < 25; ++round) {
        QProcess writer;
        // The writer gets the path and the last value seen, so it continues from there.
        writer.start(QStringLiteral(TUVEK_PREFS_WRITER), {path(), QString::number(last)});
        QVERIFY(writer.waitForStarted(10000));
        // The writer prints once it is in its loop; a kill before that would test nothing.
        QVERIFY(writer.waitForReadyRead(10000)); // "ready": the writer is in its loop
        // A delay of 1 to 59 ms lands the kill at different points of a write.
        QThread::msleep(random->bounded(1, 60));
        writer.kill(); // SIGKILL
        QVERIFY(writer.waitForFinished(10000));

        QFile file(path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonParseError error{};
        const QJsonObject object = QJsonDocument::fromJson(file.readAll(), &error).object();
        // The file must always parse: a killed write may never leave a partial file behind.
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        // n, the payload number read back, must never drop below the last one seen.
        const int n = prefs_payload::check(object.value("value").toString());
        QVERIFY2(n >= last, qPrintable(QStringLiteral("round %1: value %2 after %3").arg(round).arg(n).arg(last)));
        // "counter" is written after "value": never ahead of it, never going back.
        const int counter = object.value("counter").toString().toInt();
        QVERIFY(counter <= n && counter >= lastCounter);
        lastCounter = counter;
        // The store itself reads the same complete state.
        QCOMPARE(Preferences(path()).getString("value"), std::optional<QString>(prefs_payload::make(n)));
        if (n > last)
            ++progressed;
        last = n;
    }
    // At least one round must advance, or every kill landed before a write finished and nothing
    // was tested.
    QVERIFY2(progressed > 0, "the writer never completed a write");
    qInfo("last value %d, %d rounds with progress", last, progressed);
}

// The practice outbox writes from its worker thread while the GUI thread reads and writes other keys:
// no write is lost, and a reader only ever sees values that were written.
void PreferencesTest::writersOnTwoThreadsLoseNothing()
{
    Preferences prefs(path());
    const int rounds = 40;
    // The worker writes 1 to 40 in order to one key while this thread writes another, so both
    // writers go through the same file.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        for (int i = 1; i <= rounds; ++i)
            prefs.setString("practice_outbox_v1", QString::number(i));
    }));
    worker->start();
    int last = 0;
    for (int i = 1; i <= rounds; ++i) {
        prefs.setString("demo_guest_session_key", QString::number(i));
        // value_or("0") covers reads made before the worker's first write.
        const int seen = prefs.getString("practice_outbox_v1").value_or("0").toInt();
        QVERIFY(seen >= last && seen <= rounds); // never goes back, never invented
        last = seen;
    }
    // The 60 s bound makes a hang fail instead of blocking the run.
    QVERIFY(worker->wait(60000));
    // Both the live instance and a fresh one must hold each key's final value, showing that
    // neither thread's last write was replaced by an older state of the file.
    QCOMPARE(prefs.getString("practice_outbox_v1"), std::optional<QString>(QString::number(rounds)));
    Preferences reopened(path());
    QCOMPARE(reopened.getString("practice_outbox_v1"), std::optional<QString>(QString::number(rounds)));
    QCOMPARE(reopened.getString("demo_guest_session_key"), std::optional<QString>(QString::number(rounds)));
}

QTEST_GUILESS_MAIN(PreferencesTest)
#include "tst_preferences.moc"
