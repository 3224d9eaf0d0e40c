#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QThread>

namespace tuvek::test {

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
        // A mount cannot turn read-only while a file on it is open for writing (a write of the moment):
        // tried again for a while.
        for (int i = 0; m_mounted && i < 100; ++i) {
            if (QProcess::execute(QStringLiteral("mount"),
                                  {QStringLiteral("-o"), QStringLiteral("remount,ro,bind"), path}) == 0)
                break;
            QThread::msleep(20);
        }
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

} // namespace tuvek::test
