#include "core/Preferences.h"

#include "core/DurableFile.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <io.h>
#endif

namespace tuvek {

namespace {

Preferences *&current()
{
    static Preferences *preferences = nullptr;
    return preferences;
}

#ifdef Q_OS_UNIX
QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Writes `data` to a new file beside `path`, forces it to disk, renames it over `path` and forces the
// folder entry to disk: after a crash or power loss the file holds the old or the new content.
void replaceDurably(const QString &path, const QByteArray &data)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    QByteArray temp = QFile::encodeName(folder + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        throw PreferencesException(QStringLiteral("Could not create a file in %1: %2").arg(folder, errnoText()));
    auto fail = [&](const QString &what) {
        const QString reason = errnoText();
        ::close(fd);
        ::unlink(temp.constData());
        throw PreferencesException(QStringLiteral("Could not save the preferences (%1): %2").arg(what, reason));
    };
    if (!durable::writeAll(fd, data))
        fail(QStringLiteral("write"));
    if (::fsync(fd) != 0)
        fail(QStringLiteral("flush to disk"));
    if (::close(fd) != 0) {
        const QString reason = errnoText();
        ::unlink(temp.constData());
        throw PreferencesException(QStringLiteral("Could not save the preferences (close): %1").arg(reason));
    }
    if (::rename(temp.constData(), QFile::encodeName(path).constData()) != 0) {
        const QString reason = errnoText();
        ::unlink(temp.constData());
        throw PreferencesException(QStringLiteral("Could not save the preferences (rename): %1").arg(reason));
    }
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}
#else
void replaceDurably(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw PreferencesException(QStringLiteral("Could not save the preferences: %1").arg(file.errorString()));
    if (file.write(data) != data.size() || !file.flush())
        throw PreferencesException(QStringLiteral("Could not save the preferences: %1").arg(file.errorString()));
#ifdef Q_OS_WIN
    // QSaveFile::commit() also syncs through its file engine; this covers engines with a C descriptor.
    const int fd = file.handle();
    if (fd >= 0 && ::_commit(fd) != 0)
        throw PreferencesException(QStringLiteral("Could not save the preferences: flush to disk failed"));
#endif
    if (!file.commit())
        throw PreferencesException(QStringLiteral("Could not save the preferences: %1").arg(file.errorString()));
}
#endif

} // namespace

Preferences::Preferences(QString filePath)
    : m_filePath(std::move(filePath))
{
    load();
}

QString Preferences::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/preferences.json");
}

Preferences *Preferences::instance()
{
    Preferences *&preferences = current();
    if (!preferences)
        preferences = new Preferences(defaultFilePath());
    return preferences;
}

void Preferences::setInstance(Preferences *preferences)
{
    current() = preferences;
}

QString Preferences::filePath() const
{
    return m_filePath;
}

void Preferences::load()
{
    const QFileInfo info(m_filePath);
    // Leftovers of writes that never finished (the process died before the rename).
    const QDir folder = info.absoluteDir();
    const auto leftovers = folder.entryInfoList({QStringLiteral(".") + info.fileName() + QStringLiteral(".??????")},
                                                QDir::Files | QDir::Hidden);
    const QDateTime stale = QDateTime::currentDateTimeUtc().addSecs(-600);
    for (const QFileInfo &leftover : leftovers) {
        if (leftover.lastModified().toUTC() < stale)
            QFile::remove(leftover.absoluteFilePath());
    }

    QFile file(m_filePath);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "[Preferences] Cannot read" << m_filePath << ":" << file.errorString()
                             << "- starting empty.";
        return;
    }
    const QByteArray data = file.readAll();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        // Keep the damaged content aside for diagnosis; the next write replaces the file.
        const QString aside = m_filePath + QStringLiteral(".damaged");
        QFile::remove(aside);
        QFile::copy(m_filePath, aside);
        qWarning().noquote() << "[Preferences] The preferences file is damaged; starting empty (a copy is in"
                             << aside << ").";
        return;
    }
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString())
            m_values.insert(it.key(), it.value().toString());
    }
}

void Preferences::store(const QHash<QString, QString> &values)
{
    QJsonObject object;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        object.insert(it.key(), it.value());
    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath()))
        throw PreferencesException(QStringLiteral("Could not create the folder %1").arg(info.absolutePath()));
    // Qt's JSON writer leaves U+FEFF as it is, and its reader drops one that starts a run of a string's text
    // (a value "\uFEFF..." would come back without it). In JSON text it can only stand inside a string,
    // where its escape reads back as itself.
    QByteArray data = QJsonDocument(object).toJson(QJsonDocument::Compact);
    data.replace("\xEF\xBB\xBF", "\\ufeff");
    replaceDurably(m_filePath, data);
}

std::optional<QString> Preferences::getString(const QString &key) const
{
    QMutexLocker lock(&m_valuesMutex);
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}

void Preferences::setString(const QString &key, const QString &value)
{
    QMutexLocker writing(&m_writeMutex);
    QHash<QString, QString> next;
    {
        QMutexLocker lock(&m_valuesMutex);
        const auto it = m_values.constFind(key);
        if (it != m_values.cend() && *it == value)
            return;
        next = m_values;
    }
    next.insert(key, value);
    store(next); // throws; the cache keeps what is on disk
    QMutexLocker lock(&m_valuesMutex);
    m_values = std::move(next);
}

void Preferences::remove(const QString &key)
{
    QMutexLocker writing(&m_writeMutex);
    QHash<QString, QString> next;
    {
        QMutexLocker lock(&m_valuesMutex);
        if (!m_values.contains(key))
            return;
        next = m_values;
    }
    next.remove(key);
    store(next);
    QMutexLocker lock(&m_valuesMutex);
    m_values = std::move(next);
}

} // namespace tuvek
