// The outbox on a disk that refuses writes: a size-limited file system (the process's file size limit,
// which the kernel enforces like a full disk, for root too) and a read-only folder. The write fails
// loudly, nothing already stored changes, and saving resumes once the disk takes writes again.
#include "tst_practice_controller_fixture.h"

#include "core/Preferences.h"
#include "services/practice/OutboxStore.h"
#include "support/ReadOnlyFolder.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace tuvek;
using namespace tuvek::test;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList records(const OutboxStore &store)
{
    QStringList out;
    for (const OutboxRecord &r : store.forSession(QStringLiteral("S1")))
        out.append(QStringLiteral("%1=%2").arg(r.questionId).arg(r.answer));
    out.sort();
    return out;
}

QString at(int second)
{
    return QStringLiteral("2026-12-15T10:00:%1.000000").arg(second, 2, 10, QLatin1Char('0'));
}

// While alive, files this process writes may not grow beyond `bytes` (EFBIG instead of SIGXFSZ).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() { lift(); }
    void lift()
    {
        if (m_active)
            setrlimit(RLIMIT_FSIZE, &m_saved);
        m_active = false;
    }
    bool active() const { return m_active; }

private:
    rlimit m_saved{};
    bool m_active = false;
};

} // namespace

class OutboxDiskTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void refusedWriteKeepsWhatIsStoredAndResumes_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("full file system") << false;
        QTest::newRow("read-only folder") << true;
    }

    void refusedWriteKeepsWhatIsStoredAndResumes()
    {
        QFETCH(bool, readOnly);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.json"));
        Preferences preferences(path);
        OutboxStore store(preferences);
        for (int q = 1; q <= 3; ++q)
            store.enqueue(at(q), QStringLiteral("A"), 100 + q, QStringLiteral("S1"));
        const QByteArray before = fileBytes(path);
        QVERIFY(!before.isEmpty());

        std::optional<FileSizeLimit> limit;
        std::optional<ReadOnlyFolder> folder;
        if (readOnly)
            folder.emplace(dir.path());
        else
            limit.emplace(rlim_t(before.size() - 1)); // not even room for the file as it is
        if (!(readOnly ? folder->active() : limit->active()))
            QSKIP("this system cannot refuse writes here");

        // The write fails loudly (the caller sees the error), for a new answer and a changed one.
        QVERIFY_THROWS_EXCEPTION(PreferencesException,
                                 store.enqueue(at(4), QStringLiteral("B"), 104, QStringLiteral("S1")));
        QVERIFY_THROWS_EXCEPTION(PreferencesException,
                                 store.enqueue(at(5), QStringLiteral("C"), 101, QStringLiteral("S1")));
        // Nothing already stored is damaged: the file and what the store reads are as before.
        QCOMPARE(fileBytes(path), before);
        QCOMPARE(records(store), (QStringList{"101=A", "102=A", "103=A"}));
        QCOMPARE(records(OutboxStore(*std::make_unique<Preferences>(path))),
                 (QStringList{"101=A", "102=A", "103=A"}));
        QVERIFY(!QFile::exists(path + QStringLiteral(".damaged")));

        // Space returns: saving resumes.
        if (folder)
            folder->lift();
        if (limit)
            limit->lift();
        store.enqueue(at(6), QStringLiteral("B"), 104, QStringLiteral("S1"));
        store.enqueue(at(7), QStringLiteral("C"), 101, QStringLiteral("S1"));
        QCOMPARE(records(store), (QStringList{"101=C", "102=A", "103=A", "104=B"}));
        Preferences reread(path);
        QCOMPARE(records(OutboxStore(reread)), (QStringList{"101=C", "102=A", "103=A", "104=B"}));
    }

    // The same through the practice controller: the save state says not saved while the disk is full,
    // and saved again once a later write lands.
    void controllerShowsUnsavedOnAFullDiskAndRecovers()
    {
        PracticeHarness h;
        QVERIFY(h.start(QStringLiteral("timed")));
        await(h.notifier->answer(QStringLiteral("B")));
        QTRY_COMPARE(h.notifier->saveState(), SaveState::Saved);
        PracticeOutbox::drain();
        const QByteArray file = fileBytes(h.preferences->filePath());
        // What the disk holds of the outbox (the file also keeps the candidate's place).
        auto storedOutbox = [&] { return Preferences(h.preferences->filePath()).getString(PracticeOutbox::storageKey); };
        const std::optional<QString> before = storedOutbox();

        std::optional<FileSizeLimit> limit(std::in_place, rlim_t(file.size() + 16));
        if (!limit->active())
            QSKIP("this system cannot limit file sizes");
        await(h.notifier->next());
        await(h.notifier->answer(QStringLiteral("C")));
        QTRY_COMPARE(h.notifier->saveState(), SaveState::Unsaved);
        QVERIFY(!h.notifier->allSaved());
        QCOMPARE(storedOutbox(), before);

        limit.reset();
        await(h.notifier->answer(QStringLiteral("D")));
        QTRY_COMPARE(h.notifier->saveState(), SaveState::Saved);
        QStringList stored;
        for (const OutboxRecord &r : h.outboxRecords())
            stored.append(QStringLiteral("%1=%2").arg(r.questionId).arg(r.answer));
        stored.sort();
        QCOMPARE(stored, (QStringList{"101=B", "102=D"}));
    }
};

QTEST_GUILESS_MAIN(OutboxDiskTest)
#include "tst_outbox_disk.moc"
