// The outbox on a disk that refuses writes: a size-limited file system (the process's file size limit,
// which the kernel enforces like a full disk, for root too) and a read-only folder. The write fails
// loudly, nothing already stored changes, and saving resumes once the disk takes writes again.
#include "tst_practice_controller_fixture.h"

#include "core/Preferences.h"
#include "services/practice/OutboxStore.h"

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

// Makes a folder read-only: by its mode, or, for root (whom modes do not stop), by a read-only bind
// mount over it. `active()` is false when neither is possible here.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &path) : m_path(path)
    {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (!writable())
            return;
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_mounted = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("--bind"), path, path}) == 0;
        if (m_mounted)
            QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-o"), QStringLiteral("remount,ro,bind"), path});
    }
    ~ReadOnlyFolder() { lift(); }
    void lift()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_path});
        m_mounted = false;
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    bool active() const { return !writable(); }

private:
    bool writable() const
    {
        QFile probe(m_path + QStringLiteral("/.probe"));
        const bool ok = probe.open(QIODevice::WriteOnly);
        if (ok)
            probe.remove();
        return ok;
    }
    QString m_path;
    bool m_mounted = false;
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
        const QByteArray before = fileBytes(h.preferences->filePath());

        std::optional<FileSizeLimit> limit(std::in_place, rlim_t(before.size() + 16));
        if (!limit->active())
            QSKIP("this system cannot limit file sizes");
        await(h.notifier->next());
        await(h.notifier->answer(QStringLiteral("C")));
        QTRY_COMPARE(h.notifier->saveState(), SaveState::Unsaved);
        QVERIFY(!h.notifier->allSaved());
        QCOMPARE(fileBytes(h.preferences->filePath()), before);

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
