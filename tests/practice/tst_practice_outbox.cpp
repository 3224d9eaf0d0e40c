// The practice outbox: stored format, per-session reads, acknowledgement, pruning, damaged values, and
// durability of completed enqueues when the writing process is killed.
#include "core/Preferences.h"
#include "services/practice/OutboxStore.h"
#include "services/practice/PracticeOutbox.h"
#include "support/Await.h"

#include <QCoroTask>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <cstdio>

using namespace tuvek;

namespace {

// Preferences key under which the outbox keeps its whole JSON text; tests read and set it directly
// to inspect or plant stored text.
const QString kKey = u"practice_outbox_v1"_qs;

template<typename T>
T run(QCoro::Task<T> task)
{
    // Drives the coroutine to completion before returning, so each test can call the outbox's
    // asynchronous methods one after another as if they were plain calls.
    return test::await(std::move(task));
}

QString stored(Preferences &p)
{
    // An absent key reads as an empty string, so this cannot tell an absent value from an empty
    // one.
    return p.getString(kKey).value_or(QString());
}

// The child of the durability test: enqueues answers until it is killed, reporting each completed enqueue
// on stdout as "<question id> <answer> <time>".
int runChild(const QString &file, int first)
{
    // The child opens its own Preferences on the file the parent names, so parent and child share
    // nothing but that file.
    Preferences preferences(file);
    PracticeOutbox outbox(&preferences);
    // Each step adds i milliseconds to a fixed base, so every enqueue carries a later time than
    // the one before, and the fixed-width format makes text order follow that time order.
    const QDateTime base(QDate(2026, 12, 15), QTime(8, 0));
    static const char *letters[] = {"A", "B", "C", "D"};
    for (int i = first; i < first + 100000; ++i) {
        // Ids stay in 1000..1239 and repeat, so later enqueues replace earlier answers to the same
        // question; e.g. i=1 gives 7919 % 240 = 239, so question 1239, and i=2 gives 15838 % 240 =
        // 238, so question 1238.
        const qint64 question = 1000 + (i * 7919) % 240;
        const QString at = PracticeOutbox::formatAnswerTime(base.addMSecs(i));
        const QString letter = QString::fromLatin1(letters[i % 4]);
        test::await(outbox.enqueue(at, letter, question, u"S-durable"_qs));
        // Printed only after the enqueue has returned and flushed at once, so each line the parent
        // reads stands for a write that finished before any kill.
        std::printf("%lld %s %s\n", question, qPrintable(letter), qPrintable(at));
        std::fflush(stdout);
    }
    // Reached only if the parent has not killed the child within 100000 enqueues.
    return 0;
}

} // namespace

// QTest runs each private slot as a test, calling init before and cleanup after each one, so every
// test starts on a fresh file.
class TestPracticeOutbox : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void storedFormat();
    void sameQuestionTwiceKeepsOne();
    void forSessionIsolationAndOrder();
    void removeIfSame();
    void removeIfSameForManyRecords();
    void removeForSession();
    void foreignText();
    void pruneStale();
    void damagedValue_data();
    void damagedValue();
    void everyStringReadsBack_data();
    void everyStringReadsBack();
    void randomOperationsMatchAPlainQueue();
    void answerTimes();
    void writeFailurePropagates();
    void durableAcrossKills();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Preferences> m_prefs;
    // The outbox holds a raw pointer to m_prefs, which in turn writes inside m_dir, so the three
    // must outlive one another in that order.
    std::unique_ptr<PracticeOutbox> m_outbox;
};

void TestPracticeOutbox::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_prefs = std::make_unique<Preferences>(m_dir->filePath(u"preferences.json"_qs));
    m_outbox = std::make_unique<PracticeOutbox>(m_prefs.get());
}

void TestPracticeOutbox::cleanup()
{
    // Torn down in reverse order of creation: the outbox goes before the preferences it points to,
    // and the preferences go before the folder holding their file is deleted.
    m_outbox.reset();
    m_prefs.reset();
    m_dir.reset();
}

void TestPracticeOutbox::storedFormat()
{
    // Keys are "<session>|<question>", and the expected text keeps members in insertion order
    // rather than sorted order.
    run(m_outbox->enqueue(u"2026-12-15T05:00:02.000000"_qs, u"B"_qs, 5123, u"S"_qs));
    run(m_outbox->enqueue(u"2026-12-15T05:00:01.000000"_qs, u"A"_qs, 7, u"G\"x"_qs));
    // Same session and question as the first enqueue: the record's fields are replaced, but the
    // member stays first in the object.
    run(m_outbox->enqueue(u"2026-12-15T05:00:03.000000"_qs, u"C"_qs, 5123, u"S"_qs)); // keeps its place
    QCOMPARE(stored(*m_prefs),
             uR"({"S|5123":{"session_id":"S","question_id":5123,"answer":"C","client_answered_at":"2026-12-15T05:00:03.000000"},)"
             uR"("G\"x|7":{"session_id":"G\"x","question_id":7,"answer":"A","client_answered_at":"2026-12-15T05:00:01.000000"}})"_qs);

    // Another process (a fresh store on the same file) reads the same records.
    Preferences again(m_prefs->filePath());
    // A second Preferences on the same path reads the file afresh, standing in for another
    // process.
    PracticeOutbox other(&again);
    const QList<OutboxRecord> records = run(other.forSession(u"G\"x"_qs));
    QCOMPARE(records, (QList<OutboxRecord>{{u"G\"x"_qs, 7, u"A"_qs, u"2026-12-15T05:00:01.000000"_qs}}));
}

void TestPracticeOutbox::sameQuestionTwiceKeepsOne()
{
    // enqueue returns a time; for a first answer it is the time that was passed in.
    const QString first = run(m_outbox->enqueue(u"2026-12-15T05:00:00.000000"_qs, u"A"_qs, 5, u"S"_qs));
    QCOMPARE(first, u"2026-12-15T05:00:00.000000"_qs);
    // A second answer to question 5 replaces both the answer and the time, leaving one record for
    // the session.
    run(m_outbox->enqueue(u"2026-12-15T05:00:09.000000"_qs, u"D"_qs, 5, u"S"_qs));
    const QList<OutboxRecord> records = run(m_outbox->forSession(u"S"_qs));
    QCOMPARE(records, (QList<OutboxRecord>{{u"S"_qs, 5, u"D"_qs, u"2026-12-15T05:00:09.000000"_qs}}));
    QCOMPARE(run(m_outbox->countForSession(u"S"_qs)), 1);
}

void TestPracticeOutbox::forSessionIsolationAndOrder()
{
    // Enqueued out of time order; forSession returns records sorted by client_answered_at, so ids
    // come back as 1 (05:00:01), 4 (05:00:02.5), 3 (05:00:03).
    run(m_outbox->enqueue(u"2026-12-15T05:00:03.000000"_qs, u"C"_qs, 3, u"S1"_qs));
    run(m_outbox->enqueue(u"2026-12-15T05:00:01.000000"_qs, u"A"_qs, 1, u"S1"_qs));
    run(m_outbox->enqueue(u"2026-12-15T05:00:02.000000"_qs, u"B"_qs, 2, u"S2"_qs));
    run(m_outbox->enqueue(u"2026-12-15T05:00:02.500000"_qs, u"D"_qs, 4, u"S1"_qs));
    // Session "S1x" begins with "S1" yet must not show up under S1, so records are matched on the
    // whole session id.
    run(m_outbox->enqueue(u"2026-12-15T05:00:00.000000"_qs, u"A"_qs, 1, u"S1x"_qs));

    QList<qint64> ids;
    for (const OutboxRecord &r : run(m_outbox->forSession(u"S1"_qs))) {
        QCOMPARE(r.sessionId, u"S1"_qs);
        ids.append(r.questionId);
    }
    QCOMPARE(ids, (QList<qint64>{1, 4, 3}));
    QCOMPARE(run(m_outbox->forSession(u"S2"_qs)).size(), 1);
    // A session with no records yields an empty list, not an error.
    QVERIFY(run(m_outbox->forSession(u"S3"_qs)).isEmpty());

    // Records written by hand: one without a time sorts first; non-objects and other sessions never appear.
    m_prefs->setString(kKey, uR"({"A|1":{"session_id":"A","question_id":1,"answer":"B","client_answered_at":"2026-01-01T00:00:00"},
        "A|2":{"session_id":"A","question_id":2,"answer":"C"}, "A|3":"junk", "A|4":{"session_id":"a","question_id":4}})"_qs);
    // A|2 has no time and sorts as an empty string ahead of A|1. A|3 is not an object and is
    // skipped. A|4's session_id "a" keeps it out despite its key, so the record's own session_id
    // must match.
    const QList<OutboxRecord> byHand = run(m_outbox->forSession(u"A"_qs));
    QCOMPARE(byHand.size(), 2);
    QCOMPARE(byHand[0].questionId, 2);
    QCOMPARE(byHand[0].clientAnsweredAt, QString());
    QCOMPARE(byHand[1].questionId, 1);
}

void TestPracticeOutbox::removeIfSame()
{
    // Stored with spacing of its own: any rewrite would compact it, so an unchanged text proves no write.
    const QString text = uR"({ "S|5": { "session_id": "S", "question_id": 5, "answer": "A", "client_answered_at": "2026-12-15T05:00:01.000000" },
  "S|6": { "session_id": "S", "question_id": 6, "answer": "B", "client_answered_at": "2026-12-15T05:00:02.000000" } })"_qs;
    // Planted with hand-written spacing, so any full reserialisation would show up as a changed
    // text.
    m_prefs->setString(kKey, text);

    // A record is removed only when session, question and time all match; each of these three
    // calls differs in one of them.
    run(m_outbox->removeIfSame(u"S"_qs, 5, u"2026-12-15T05:00:00.000000"_qs)); // the answer changed since
    run(m_outbox->removeIfSame(u"S"_qs, 99, u"2026-12-15T05:00:01.000000"_qs)); // no such record
    run(m_outbox->removeIfSame(u"T"_qs, 5, u"2026-12-15T05:00:01.000000"_qs)); // another session
    QCOMPARE(stored(*m_prefs), text);

    // An exact match removes only record 5, and record 6 is still read back.
    run(m_outbox->removeIfSame(u"S"_qs, 5, u"2026-12-15T05:00:01.000000"_qs));
    const QList<OutboxRecord> left = run(m_outbox->forSession(u"S"_qs));
    QCOMPARE(left.size(), 1);
    QCOMPARE(left[0].questionId, 6);
    // The untouched record keeps its own text.
    QVERIFY(stored(*m_prefs).contains(uR"({ "session_id": "S", "question_id": 6,)"_qs));
}

void TestPracticeOutbox::removeIfSameForManyRecords()
{
    const QString text = uR"({ "S|5": { "session_id": "S", "question_id": 5, "answer": "A", "client_answered_at": "2026-12-15T05:00:01.000000" },
  "S|6": { "session_id": "S", "question_id": 6, "answer": "B", "client_answered_at": "2026-12-15T05:00:02.000000" },
  "S|7": { "session_id": "S", "question_id": 7, "answer": "C", "client_answered_at": "2026-12-15T05:00:03.000000" } })"_qs;
    // Three records with their own spacing, for the list form of removeIfSame.
    m_prefs->setString(kKey, text);

    // Nothing matches: no write (the spacing survives).
    run(m_outbox->removeIfSame(QList<OutboxRecord>{{u"S"_qs, 5, u"A"_qs, u"2026-12-15T05:00:00.000000"_qs},
                                                   {u"S"_qs, 99, u"A"_qs, u"2026-12-15T05:00:01.000000"_qs},
                                                   {u"T"_qs, 6, u"B"_qs, u"2026-12-15T05:00:02.000000"_qs}}));
    // The unchanged text shows that a batch with no match performs no write.
    QCOMPARE(stored(*m_prefs), text);

    // Two acknowledged, one changed since it was sent: only the changed one stays, with its own text.
    run(m_outbox->removeIfSame(QList<OutboxRecord>{{u"S"_qs, 5, u"A"_qs, u"2026-12-15T05:00:01.000000"_qs},
                                                   {u"S"_qs, 7, u"C"_qs, u"2026-12-15T05:00:02.999999"_qs},
                                                   {u"S"_qs, 6, u"B"_qs, u"2026-12-15T05:00:02.000000"_qs}}));
    // Records 5 and 6 match and go, whatever their order in the batch. Record 7 was sent with
    // 02.999999 but is stored at 03, so it stays with its inner spacing; only the spacing between
    // members is compacted.
    QCOMPARE(stored(*m_prefs),
             uR"({"S|7":{ "session_id": "S", "question_id": 7, "answer": "C", "client_answered_at": "2026-12-15T05:00:03.000000" }})"_qs);
}

void TestPracticeOutbox::removeForSession()
{
    run(m_outbox->enqueue(u"2026-12-15T05:00:01.000000"_qs, u"A"_qs, 1, u"S1"_qs));
    run(m_outbox->enqueue(u"2026-12-15T05:00:02.000000"_qs, u"B"_qs, 2, u"S2"_qs));
    run(m_outbox->enqueue(u"2026-12-15T05:00:03.000000"_qs, u"C"_qs, 3, u"S1"_qs));
    // Drops every S1 record and leaves the S2 record alone.
    run(m_outbox->removeForSession(u"S1"_qs));
    QVERIFY(run(m_outbox->forSession(u"S1"_qs)).isEmpty());
    QCOMPARE(run(m_outbox->forSession(u"S2"_qs)).size(), 1);
}

void TestPracticeOutbox::foreignText()
{
    // Escaped keys, brackets inside texts and members that are no records: read right, kept as they were.
    m_prefs->setString(kKey, uR"({ "S\u007c1" : {"session_id":"S","question_id":1,"answer":"}{\"]","client_answered_at":"t1"} ,)"
                             uR"( "x":[1,{"a":"]"}], "n": -1.5e3 ,"S|2":{"session_id":"S","question_id":2,"answer":"B","client_answered_at":"t2"}})"_qs);
    const QList<OutboxRecord> records = run(m_outbox->forSession(u"S"_qs));
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[0].answer, u"}{\"]"_qs);
    QCOMPARE(records[1].answer, u"B"_qs);

    // The escaped key is found as S|1 and removed; the new record is then appended at the end.
    run(m_outbox->removeIfSame(u"S"_qs, 1, u"t1"_qs));
    run(m_outbox->enqueue(u"t3"_qs, u"C"_qs, 3, u"S"_qs));
    // The non-record members survive with their own text (-1.5e3 is not normalised), and only the
    // spacing between members is compacted.
    QCOMPARE(stored(*m_prefs),
             uR"({"x":[1,{"a":"]"}],"n":-1.5e3,"S|2":{"session_id":"S","question_id":2,"answer":"B","client_answered_at":"t2"},)"
             uR"("S|3":{"session_id":"S","question_id":3,"answer":"C","client_answered_at":"t3"}})"_qs);
}

void TestPracticeOutbox::pruneStale()
{
    const QDateTime now(QDate(2026, 12, 15), QTime(12, 0));
    // Builds a stored time the given number of hours before now, in the outbox's own format.
    auto at = [&](int hoursAgo) { return PracticeOutbox::formatAnswerTime(now.addSecs(-3600 * hoursAgo)); };
    run(m_outbox->enqueue(at(47), u"A"_qs, 1, u"S"_qs));
    run(m_outbox->enqueue(at(49), u"B"_qs, 2, u"S"_qs));
    run(m_outbox->enqueue(u"yesterday"_qs, u"C"_qs, 3, u"S"_qs));
    run(m_outbox->enqueue(at(1), u"D"_qs, 4, u"T"_qs));
    run(m_outbox->enqueue(at(72), u"E"_qs, 5, u"T"_qs));

    // Records 47 hours old are kept and those 49 and 72 hours old are pruned, in any session. The
    // unparseable time "yesterday" is kept rather than dropped.
    run(m_outbox->pruneStale(now));
    QList<qint64> ids;
    for (const OutboxRecord &r : run(m_outbox->forSession(u"S"_qs)))
        ids.append(r.questionId);
    QCOMPARE(ids, (QList<qint64>{1, 3}));
    QCOMPARE(run(m_outbox->forSession(u"T"_qs)).size(), 1);

    // Nothing stale: the stored text is not rewritten (its spacing survives).
    const QString text = uR"({ "S|1": "not a record", "S|2": { "client_answered_at": 5 }, "S|3": { "question_id": 3 } })"_qs;
    // A non-object member, a numeric time and a missing time count as not stale.
    m_prefs->setString(kKey, text);
    // With nothing pruned, no write happens, so the planted spacing is still there.
    run(m_outbox->pruneStale(now));
    QCOMPARE(stored(*m_prefs), text);
}

void TestPracticeOutbox::damagedValue_data()
{
    // Each row is a stored value that is not a JSON object: a truncated object, an array, a bare
    // string and an empty value.
    QTest::addColumn<QString>("text");
    QTest::newRow("not JSON") << u"{\"S|1\": {\"session_id\": \"S\""_qs;
    QTest::newRow("array") << uR"([{"session_id":"S","question_id":1,"answer":"A","client_answered_at":"x"}])"_qs;
    QTest::newRow("text") << u"\"S|1\""_qs;
    QTest::newRow("empty") << QString();
}

void TestPracticeOutbox::damagedValue()
{
    QFETCH(QString, text);
    m_prefs->setString(kKey, text);
    // A damaged value reads as an empty outbox rather than failing.
    QVERIFY(run(m_outbox->forSession(u"S"_qs)).isEmpty());
    run(m_outbox->enqueue(u"2026-12-15T05:00:01.000000"_qs, u"B"_qs, 9, u"S"_qs));
    // The next enqueue replaces the damaged value with an object holding only the new record.
    QCOMPARE(stored(*m_prefs),
             uR"({"S|9":{"session_id":"S","question_id":9,"answer":"B","client_answered_at":"2026-12-15T05:00:01.000000"}})"_qs);
}

// Strings the JSON decoders accept from a reply (lone surrogates among them) and stored texts the JSON
// reader accepts (a byte-order mark or white space before the object): what a record holds reads back
// equal, and the next write keeps the other records.
void TestPracticeOutbox::everyStringReadsBack_data()
{
    QTest::addColumn<QString>("sessionId");
    QTest::addColumn<QString>("before"); // put before the stored text
    // Single surrogate code units and a byte-order mark, used to build ids and prefixes that are
    // not well-formed text on their own.
    const QChar high(0xd800), low(0xdc00), bom(0xfeff);
    QTest::newRow("lone high surrogate") << (u"ps_"_qs + high) << QString();
    QTest::newRow("lone low surrogate") << (low + u"|x"_qs) << QString();
    // A low surrogate followed by a high one is not a valid pair, so both units are lone.
    QTest::newRow("reversed pair") << (QString(low) + high) << QString();
    // A valid surrogate pair, control characters, a backslash, a quote and a slash, which must be
    // escaped or kept through the stored JSON.
    QTest::newRow("pair and controls") << (u"\U0001F600\u0001\u001f\\\"/"_qs) << QString();
    QTest::newRow("byte-order mark") << u"S"_qs << QString(bom);
    QTest::newRow("white space") << u"S"_qs << u" \r\n\t"_qs;
    QTest::newRow("mark, space and a lone surrogate") << (u"S"_qs + high) << (bom + u"\n  "_qs);
}

void TestPracticeOutbox::everyStringReadsBack()
{
    QFETCH(QString, sessionId);
    QFETCH(QString, before);
    const OutboxRecord other{u"other"_qs, 2, u"C"_qs, u"2026-12-15T05:00:00.000000"_qs};
    // A second record in another session, so the test can check that writes for the odd id leave
    // it intact.
    run(m_outbox->enqueue(other.clientAnsweredAt, other.answer, other.questionId, other.sessionId));
    // Puts the row's prefix in front of the text the outbox wrote, as a file edited by another
    // reader might look.
    m_prefs->setString(kKey, before + stored(*m_prefs));

    run(m_outbox->enqueue(u"2026-12-15T05:00:01.000000"_qs, u"B"_qs, 9, sessionId));
    // The stored text, turned into bytes by the store's own jsonBytes, must still parse with Qt's
    // reader as an object holding exactly the two records.
    const QJsonDocument doc = QJsonDocument::fromJson(OutboxStore::jsonBytes(stored(*m_prefs)));
    QVERIFY2(doc.isObject(), qPrintable(stored(*m_prefs)));
    QCOMPARE(doc.object().size(), 2);
    // After a restart too (the preferences file read again).
    Preferences again(m_prefs->filePath());
    PracticeOutbox restarted(&again);
    // The same checks run on the outbox that wrote the records and on one that read the file
    // afresh.
    for (PracticeOutbox *outbox : {m_outbox.get(), &restarted}) {
        QCOMPARE(run(outbox->forSession(sessionId)),
                 (QList<OutboxRecord>{{sessionId, 9, u"B"_qs, u"2026-12-15T05:00:01.000000"_qs}}));
        QCOMPARE(run(outbox->forSession(other.sessionId)), QList<OutboxRecord>{other});
    }
    // Removal through the restarted outbox finds the record by the odd id and leaves the other
    // session's record alone.
    run(restarted.removeIfSame(sessionId, 9, u"2026-12-15T05:00:01.000000"_qs));
    QVERIFY(run(restarted.forSession(sessionId)).isEmpty());
    QCOMPARE(run(restarted.forSession(other.sessionId)), QList<OutboxRecord>{other});
}

// Random records (any UTF-16 code units, escapes, lone surrogates) through enqueue, forSession,
// removeIfSame and restarts, with a byte-order mark or white space put before the stored text now and
// then, always equal a plain model of the queue.
void TestPracticeOutbox::randomOperationsMatchAPlainQueue()
{
    // Every write is flushed to disk: in memory where the system has a RAM folder.
    QTemporaryDir ram(QDir(u"/dev/shm"_qs).exists() ? u"/dev/shm/tuvek-outbox-XXXXXX"_qs
                                                    : QDir::tempPath() + u"/tuvek-outbox-XXXXXX"_qs);
    // The folder may fail to be created; the test stops rather than run against a missing path.
    QVERIFY(ram.isValid());
    const QString file = ram.filePath(u"preferences.json"_qs);
    // A failure names its seed; TUVEK_OUTBOX_SEED replays it.
    const quint32 seed = qEnvironmentVariableIsSet("TUVEK_OUTBOX_SEED")
        ? quint32(qEnvironmentVariable("TUVEK_OUTBOX_SEED").toUInt())
        : QRandomGenerator::global()->generate();
    // Every random choice below comes from this one generator, so a seed replays the whole run
    // step for step.
    QRandomGenerator rng(seed);
    const QString context = u"seed %1"_qs.arg(seed);

    // Builds 0..maxLength units, each taken at random from four sources: characters that matter to
    // JSON or are otherwise special (NUL, byte-order mark, surrogates), any 16-bit code unit, a
    // supplementary character, or a plain lowercase letter.
    auto randomText = [&](int maxLength) {
        static const char16_t pool[] = {u'a', u'Z', u'0', u'|', u'"', u'\\', u'/', u'{', u'}', u'[', u']', u':',
                                        u',', u' ', u'\n', u'\t', 0x01, 0x00, 0x7f, 0xe9, 0xfeff, 0xffff,
                                        0xd800, 0xdbff, 0xdc00, 0xdfff};
        QString out;
        const int length = int(rng.bounded(maxLength + 1));
        for (int i = 0; i < length; ++i) {
            switch (rng.bounded(4)) {
            case 0: out.append(QChar(pool[rng.bounded(int(std::size(pool)))])); break;
            case 1: out.append(QChar(char16_t(rng.bounded(0x10000)))); break; // any code unit
            // Adding 0..2 to the UTF-32 literal picks one of its three code points, and fromUcs4
            // with length 1 turns it into a two-unit surrogate pair.
            case 2: out.append(QString::fromUcs4(U"\U0001F600\U00010000\U0010FFFF" + rng.bounded(3), 1)); break;
            default: out.append(QChar(char16_t(u'a' + rng.bounded(26)))); break;
            }
        }
        return out;
    };
    QStringList sessions;
    for (int i = 0; i < 4; ++i)
        sessions.append(randomText(5));
    // Ids include zero, a negative value, 2^53+1 (which a double cannot hold exactly) and the
    // largest qint64, so they must round-trip as integers.
    const QList<qint64> questions{0, 1, 7, -3, 5123, 9007199254740993LL, std::numeric_limits<qint64>::max()};

    // Records in insertion order; a repeated session and question replaces the record in place,
    // mirroring what storedFormat checks.
    QList<OutboxRecord> model; // in stored order; one per session and question
    auto modelFor = [&](const QString &sessionId) {
        QList<OutboxRecord> out;
        for (const OutboxRecord &r : std::as_const(model))
            if (r.sessionId == sessionId)
                out.append(r);
        // A stable sort by time text keeps records with equal times in stored order, and
        // forSession must return them in that same order.
        std::stable_sort(out.begin(), out.end(), [](const OutboxRecord &a, const OutboxRecord &b) {
            return a.clientAnsweredAt < b.clientAnsweredAt;
        });
        return out;
    };

    auto prefs = std::make_unique<Preferences>(file);
    for (int step = 0; step < 1500; ++step) {
        // A fresh store over the current preferences at each step, so no state outside the file
        // carries from one step to the next.
        OutboxStore store(*prefs);
        const QString sessionId = sessions.at(int(rng.bounded(int(sessions.size()))));
        const qint64 questionId = questions.at(int(rng.bounded(int(questions.size()))));
        // Values 0–4 enqueue, 5–6 acknowledge, 7–8 restart, and 9 only checks.
        const int op = int(rng.bounded(10));
        if (op < 5) {
            // The answer and time are random text rather than valid times, so ordering and
            // matching are tested on arbitrary strings.
            const OutboxRecord r{sessionId, questionId, randomText(3), randomText(8)};
            store.enqueue(r.clientAnsweredAt, r.answer, r.questionId, r.sessionId);
            auto same = [&](const OutboxRecord &m) { return m.sessionId == sessionId && m.questionId == questionId; };
            const auto it = std::find_if(model.begin(), model.end(), same);
            if (it != model.end())
                *it = r;
            else
                model.append(r);
        } else if (op < 7) {
            // Acknowledge a record as read, or with a time that no longer matches.
            const QList<OutboxRecord> records = modelFor(sessionId);
            // With nothing to acknowledge, the step is skipped, including its checks.
            if (records.isEmpty())
                continue;
            OutboxRecord sent = records.at(int(rng.bounded(int(records.size()))));
            // One time in three the acknowledged time gets an extra unit, so it no longer matches
            // and the record must stay.
            if (rng.bounded(3) == 0)
                sent.clientAnsweredAt += u'x';
            store.removeIfSame({sent});
            // The model drops only a record whose session, question and time all match, as
            // removeIfSame does.
            model.removeIf([&](const OutboxRecord &m) {
                return m.sessionId == sent.sessionId && m.questionId == sent.questionId
                    && m.clientAnsweredAt == sent.clientAnsweredAt;
            });
        } else if (op < 9) {
            // A restart: the file is read again, now and then with a mark or white space before the object.
            if (rng.bounded(2) == 0) {
                static const QString prefixes[] = {QString(QChar(0xfeff)), u" "_qs, u"\r\n\t "_qs,
                                                   QChar(0xfeff) + u"\n"_qs};
                // One mark at most, as Qt's reader takes it: any prefix of an earlier restart goes first.
                QString text = prefs->getString(kKey).value_or(u"{}"_qs);
                // Strips any earlier prefix up to the first brace, so prefixes do not stack across
                // restarts.
                text.remove(0, text.indexOf(u'{'));
                prefs->setString(kKey, prefixes[rng.bounded(4)] + text);
            }
            // A new Preferences reads the file again, as after a restart.
            prefs = std::make_unique<Preferences>(file);
        }
        for (const QString &s : std::as_const(sessions)) {
            // After every step, each session read through a fresh store must equal the model,
            // order included.
            const QList<OutboxRecord> got = OutboxStore(*prefs).forSession(s);
            if (got != modelFor(s)) {
                // Fields are percent-encoded except the slash that joins them, so control and
                // unusual units print as plain ASCII.
                auto show = [](const QList<OutboxRecord> &records) {
                    QStringList out;
                    for (const OutboxRecord &r : records)
                        out.append(QString::fromLatin1(QStringList{r.sessionId, QString::number(r.questionId), r.answer, r.clientAnsweredAt}
                                                           .join(u'/').toUtf8().toPercentEncoding("/")));
                    return out.join(u"  ");
                };
                qWarning().noquote() << "stored:" << show(got) << "\nmodel: " << show(modelFor(s));
                QFAIL(qPrintable(u"%1, step %2 (operation %3): the outbox holds %4 records of a session, the model %5"_qs
                                     .arg(context).arg(step).arg(op).arg(got.size()).arg(modelFor(s).size())));
            }
        }
        // The member count must equal the model's size, so no stray or duplicate members build up
        // in the stored object.
        const QJsonDocument doc = QJsonDocument::fromJson(OutboxStore::jsonBytes(prefs->getString(kKey).value_or(u"{}"_qs)));
        if (!doc.isObject() || doc.object().size() != model.size())
            QFAIL(qPrintable(u"%1, step %2: the stored text is no longer the queue"_qs.arg(context).arg(step)));
    }
}

void TestPracticeOutbox::answerTimes()
{
    const QDateTime t(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
    // Milliseconds are written as six fractional digits, so 89 ms gives ".089000".
    const QString text = PracticeOutbox::formatAnswerTime(t);
    QCOMPARE(text, u"2026-03-04T05:06:07.089000"_qs);
    // Parsing the formatted text gives back the same date and time.
    QCOMPARE(PracticeOutbox::parseAnswerTime(text), t);
    // Fixed widths: text order is time order.
    QVERIFY(text < PracticeOutbox::formatAnswerTime(t.addMSecs(1)));
    QVERIFY(PracticeOutbox::formatAnswerTime(t.addSecs(-1)) < text);

    // Seconds-only input, and a space separator without seconds, also parse.
    QCOMPARE(PracticeOutbox::parseAnswerTime(u"2026-03-04T05:06:07"_qs), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    QCOMPARE(PracticeOutbox::parseAnswerTime(u"2026-03-04 05:06"_qs), QDateTime(QDate(2026, 3, 4), QTime(5, 6)));
    // A trailing Z yields a UTC time; a +01:00 offset is converted, so 05:06:07+01:00 becomes
    // 04:06:07 UTC.
    QCOMPARE(PracticeOutbox::parseAnswerTime(u"2026-03-04T05:06:07.5Z"_qs),
             QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 500), QTimeZone::utc()));
    QCOMPARE(PracticeOutbox::parseAnswerTime(u"2026-03-04T05:06:07+01:00"_qs),
             QDateTime(QDate(2026, 3, 4), QTime(4, 6, 7), QTimeZone::utc()));
    // Free text and an impossible month both give an invalid time.
    QVERIFY(!PracticeOutbox::parseAnswerTime(u"yesterday"_qs).isValid());
    QVERIFY(!PracticeOutbox::parseAnswerTime(u"2026-13-04T05:06:07"_qs).isValid());
}

void TestPracticeOutbox::writeFailurePropagates()
{
    // A store whose folder cannot be created: the write fails and the caller learns of it.
    QFile blocker(m_dir->filePath(u"not-a-folder"_qs));
    // A plain file where the preferences folder should go, so creating that folder must fail.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Preferences broken(m_dir->filePath(u"not-a-folder/preferences.json"_qs));
    PracticeOutbox outbox(&broken);
    // The exception from the failed write comes out of the coroutine to the caller.
    QVERIFY_THROWS_EXCEPTION(PreferencesException,
                             run(outbox.enqueue(u"2026-12-15T05:00:01.000000"_qs, u"A"_qs, 1, u"S"_qs)));
    // After the failed write, reading the outbox finds no records.
    QVERIFY(run(outbox.forSession(u"S"_qs)).isEmpty());
}

void TestPracticeOutbox::durableAcrossKills()
{
    const QString file = m_prefs->filePath();
    // The parent drops its own outbox and preferences, so only the child process writes the file.
    m_outbox.reset();
    m_prefs.reset();

    // The last printed answer and time for each question; later lines overwrite earlier ones as
    // the child replaces answers.
    QHash<qint64, QPair<QString, QString>> lastCompleted; // question -> (answer, time)
    int next = 0;
    auto *rng = QRandomGenerator::global();
    // Each round starts a new child that continues numbering from next, so times keep rising
    // across rounds.
    for (int round = 0; round < 6; ++round) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {u"--outbox-child"_qs, file, QString::number(next)});
        QVERIFY(child.waitForStarted());
        // Kill after a random number of completed answers, sometimes mid-way through the next write.
        const int wanted = 1 + int(rng->bounded(25));
        QByteArray out;
        // Reads until enough lines arrive or the child exits; each wait gives up after two
        // seconds.
        while (out.count('\n') < wanted && child.state() == QProcess::Running) {
            child.waitForReadyRead(2000);
            out += child.readAllStandardOutput();
        }
        // A delay of 0–2 ms places the kill at a random point, possibly in the middle of an
        // enqueue.
        QTest::qWait(int(rng->bounded(3)));
        child.kill(); // SIGKILL
        QVERIFY(child.waitForFinished(5000));
        // Collects whatever the child printed before it died.
        out += child.readAllStandardOutput();

        const QList<QByteArray> lines = out.split('\n');
        int completed = 0;
        for (const QByteArray &line : lines) {
            const QList<QByteArray> parts = line.split(' ');
            // Skips a cut-off last line and the empty piece after the final newline.
            if (parts.size() != 3)
                continue; // the last, unfinished line
            lastCompleted[parts[0].toLongLong()] = {QString::fromLatin1(parts[1]), QString::fromLatin1(parts[2])};
            ++completed;
        }
        // The loop above waited for at least wanted lines, unless the child exited early.
        QVERIFY2(completed >= wanted, qPrintable(u"round %1: %2 lines"_qs.arg(round).arg(completed)));
        // The enqueue after the last printed line may have reached the file unreported; starting
        // one index later keeps the next child's times after it.
        next += completed + 1; // skip the answer that may have been cut off

        // A fresh reader of the file finds every completed answer, or a later answer to the same question.
        Preferences reader(file);
        const std::optional<QString> text = reader.getString(kKey);
        QVERIFY(text.has_value());
        QJsonParseError error;
        // The file must parse as JSON without error, so a kill never leaves a torn text behind.
        const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QVERIFY(doc.isObject());
        PracticeOutbox outbox(&reader);
        QHash<qint64, OutboxRecord> found;
        for (const OutboxRecord &r : run(outbox.forSession(u"S-durable"_qs)))
            found.insert(r.questionId, r);
        // Every member of the stored object must be a record of the one session, with no
        // leftovers.
        QCOMPARE(found.size(), doc.object().size());
        for (auto it = lastCompleted.cbegin(); it != lastCompleted.cend(); ++it) {
            QVERIFY2(found.contains(it.key()), qPrintable(u"question %1 lost"_qs.arg(it.key())));
            const OutboxRecord &r = found[it.key()];
            // A stored time may be later than the last printed one, from the cut-off write or a
            // later round, but never earlier. When the times are equal, the answer must match.
            QVERIFY2(r.clientAnsweredAt >= it.value().second, qPrintable(u"question %1 went back"_qs.arg(it.key())));
            if (r.clientAnsweredAt == it.value().second)
                QCOMPARE(r.answer, it.value().first);
        }
    }
}

int main(int argc, char **argv)
{
    // With the child flag and exactly three arguments, the binary acts as a writer for the
    // durability test instead of running the tests.
    if (argc == 4 && qstrcmp(argv[1], "--outbox-child") == 0) {
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    }
    QCoreApplication app(argc, argv);
    TestPracticeOutbox test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_practice_outbox.moc"
