// The preferences store's durable write, seen through its system calls: the new file's data is forced
// to disk before it is renamed over the old one, and the folder is forced to disk after the rename. A
// kill test cannot see this order (a killed process leaves the page cache behind; only a power cut
// would show it), so this program puts its own fsync, fdatasync and rename in front of the C library's
// and records what each call was made on.
#include "core/Preferences.h"

#include <QFileInfo>
#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QMutex s_mutex;
QStringList s_calls; // "fsync file <name>", "fsync folder <name>", "rename <from> <to>"
bool s_recording = false;

QString describe(int fd)
{
    struct stat st{};
    const QString kind = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) ? QStringLiteral("folder") : QStringLiteral("file");
    const QString path = QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget();
    return kind + u' ' + QFileInfo(path).fileName();
}

void record(const QString &call)
{
    QMutexLocker lock(&s_mutex);
    if (s_recording)
        s_calls.append(call);
}

template <typename F>
F real(const char *name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fsync(int fd)
{
    record(QStringLiteral("fsync ") + describe(fd));
    static const auto next = real<int (*)(int)>("fsync");
    return next(fd);
}

extern "C" int fdatasync(int fd)
{
    record(QStringLiteral("fsync ") + describe(fd));
    static const auto next = real<int (*)(int)>("fdatasync");
    return next(fd);
}

extern "C" int rename(const char *from, const char *to)
{
    record(QStringLiteral("rename %1 %2").arg(QFileInfo(QString::fromLocal8Bit(from)).fileName(),
                                              QFileInfo(QString::fromLocal8Bit(to)).fileName()));
    static const auto next = real<int (*)(const char *, const char *)>("rename");
    return next(from, to);
}

class DurableWriteTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newFileReachesTheDiskBeforeTheRenameAndTheFolderAfter()
    {
        QTemporaryDir dir;
        const QString folder = QFileInfo(dir.path()).fileName();
        tuvek::Preferences preferences(dir.filePath(QStringLiteral("preferences.json")));
        preferences.setString(QStringLiteral("first"), QStringLiteral("1")); // the file exists from now on
        {
            QMutexLocker lock(&s_mutex);
            s_calls.clear();
            s_recording = true;
        }
        preferences.setString(QStringLiteral("practice_outbox_v1"), QStringLiteral("{}"));
        QStringList calls;
        {
            QMutexLocker lock(&s_mutex);
            s_recording = false;
            calls = s_calls;
        }
        QCOMPARE(calls.size(), 3);
        const QString temp = calls.at(0).section(u' ', 2);
        QVERIFY2(temp.startsWith(QStringLiteral(".preferences.json.")), qPrintable(calls.join(u'\n')));
        QCOMPARE(calls, (QStringList{QStringLiteral("fsync file ") + temp,
                                     QStringLiteral("rename %1 preferences.json").arg(temp),
                                     QStringLiteral("fsync folder ") + folder}));
        QCOMPARE(tuvek::Preferences(dir.filePath(QStringLiteral("preferences.json"))).getString(QStringLiteral("practice_outbox_v1")),
                 QStringLiteral("{}"));
    }
};

QTEST_GUILESS_MAIN(DurableWriteTest)
#include "tst_durable_write.moc"
