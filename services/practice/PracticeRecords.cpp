/*
 * Keeps per-session JSON files and one drill file in a folder, and posts every file operation to
 * the records worker so that reads and writes run in call order off the main thread. writeFile
 * replaces a file atomically and only logs a failure. readFile turns a missing, oversized or
 * unparsable file into none. readOnWorker hands a result to the main thread while the context
 * object still exists. keepSession and prune trim files by modification time, newest first.
 */
#include "services/practice/PracticeRecords.h"

#include "services/practice/OutboxWorker.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMetaObject>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace tuvek {

using namespace Qt::StringLiterals;

namespace {

QString sessionKey(const QString &sessionId)
{
    // The first 24 hex digits of the SHA-256 of the UTF-8 id. File names never carry the raw id,
    // so the loaders compare the id stored inside each file.
    return QString::fromLatin1(QCryptographicHash::hash(sessionId.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
}

// Replaces `name` in `folder` atomically (QSaveFile flushes to disk before it renames).
void writeFile(const QString &folder, const QString &name, const QJsonObject &json)
{
    // With no folder there is nothing to write, so the previous file, if any, stays.
    if (!QDir().mkpath(folder)) {
        qWarning().noquote() << "[PracticeRecords] Could not create" << folder;
        return;
    }
    QSaveFile file(folder + u'/' + name);
    const QByteArray data = QJsonDocument(json).toJson(QJsonDocument::Compact);
    // If the open, a short write or the commit fails, nothing is renamed over the old file. An
    // uncommitted QSaveFile discards its temporary file when destroyed.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        qWarning().noquote() << "[PracticeRecords] Could not write" << name << ":" << file.errorString();
}

std::optional<QJsonObject> readFile(const QString &folder, const QString &name)
{
    QFile file(folder + u'/' + name);
    // The size is checked before reading, so an oversized file is never loaded and reads as none,
    // like a missing one.
    if (!file.exists() || file.size() > PracticeRecords::maxFileBytes || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // A parse error, or a top-level array instead of an object, reads as none.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// Runs `work` on the records' worker and hands its result to `done` on the main thread, while `context`
// (an object of the main thread) still exists.
template<typename T>
void readOnWorker(QObject *context, std::function<T()> work, std::function<void(T)> done)
{
    // Tracks the context so that its deletion can be seen later without owning it.
    QPointer<QObject> target(context);
    OutboxWorker::records()->post([target, work = std::move(work), done = std::move(done)] {
        // Runs on the worker thread. The result is captured into a queued call on the application
        // object, so `done` runs on the main thread.
        T result = work();
        // The pointer is looked at on the main thread only: the context may go at any time.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, done, result] {
                // Null once the context was deleted before the queued call ran; the result is then
                // dropped and `done` is never called.
                if (target)
                    done(result);
            },
            Qt::QueuedConnection);
    });
}

// The files of one kind ("times-" / "kept-") with the time they were written, newest first.
QFileInfoList filesOf(const QString &folder, const QString &prefix)
{
    QDir dir(folder);
    // QDir::Time sorts by modification time, newest first, which is the order keepSession and
    // prune rely on.
    QFileInfoList files = dir.entryInfoList({prefix + u"*.json"_s}, QDir::Files, QDir::Time);
    return files;
}

} // namespace

PracticeRecords *PracticeRecords::instance()
{
    static PracticeRecords records(defaultFolder());
    return &records;
}

QString PracticeRecords::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/practice_records"_s;
}

PracticeRecords::PracticeRecords(QString folder)
    : m_folder(std::move(folder))
{
    // Building the worker first means that, as a function-local static, it is destroyed after the
    // process-wide records object.
    OutboxWorker::records();
}

QString PracticeRecords::timesFile(const QString &sessionId)
{
    return u"times-"_s + sessionKey(sessionId) + u".json"_s;
}

QString PracticeRecords::keptFile(const QString &sessionId)
{
    return u"kept-"_s + sessionKey(sessionId) + u".json"_s;
}

void PracticeRecords::saveTimes(QuestionTimes times)
{
    // Returns at once; the file is written later on the worker, after every earlier job.
    OutboxWorker::records()->post([folder = m_folder, times = std::move(times)] {
        writeFile(folder, timesFile(times.sessionId), times.toJson());
    });
}

void PracticeRecords::loadTimes(QString sessionId, QObject *context,
                                std::function<void(std::optional<QuestionTimes>)> done)
{
    readOnWorker<std::optional<QuestionTimes>>(
        context,
        [folder = m_folder, sessionId]() -> std::optional<QuestionTimes> {
            const std::optional<QJsonObject> json = readFile(folder, timesFile(sessionId));
            std::optional<QuestionTimes> times = json ? QuestionTimes::fromJson(*json) : std::nullopt;
            // A file whose stored id differs from the requested one reads as none rather than as
            // another session's times.
            if (times && times->sessionId != sessionId)
                return std::nullopt;
            return times;
        },
        std::move(done));
}

void PracticeRecords::keepSession(KeptSession kept)
{
    OutboxWorker::records()->post([folder = m_folder, kept = std::move(kept)] {
        const QString name = keptFile(kept.sessionId);
        writeFile(folder, name, kept.bounded().toJson());
        // The one just written stays whatever the file times say (they may tie on coarse file systems).
        qsizetype others = 0;
        // `others` counts kept files other than the one just written, newest first. With
        // keptSessions 10, the tenth such file makes ++others reach 10 and is removed, as is every
        // later one. That leaves 9 others plus the new file.
        for (const QFileInfo &file : filesOf(folder, u"kept-"_s)) {
            if (file.fileName() != name && ++others >= keptSessions)
                QFile::remove(file.absoluteFilePath());
        }
    });
}

void PracticeRecords::loadKept(QString sessionId, QObject *context,
                               std::function<void(std::optional<KeptSession>)> done)
{
    readOnWorker<std::optional<KeptSession>>(
        context,
        [folder = m_folder, sessionId]() -> std::optional<KeptSession> {
            const std::optional<QJsonObject> json = readFile(folder, keptFile(sessionId));
            std::optional<KeptSession> kept = json ? KeptSession::fromJson(*json) : std::nullopt;
            if (kept && kept->sessionId != sessionId)
                return std::nullopt;
            return kept;
        },
        std::move(done));
}

void PracticeRecords::saveDrill(Drill drill)
{
    OutboxWorker::records()->post([folder = m_folder, drill = std::move(drill)] {
        writeFile(folder, drillFile, drill.toJson());
    });
}

void PracticeRecords::removeDrill()
{
    // Queued like the writes, so it removes whatever an earlier saveDrill wrote.
    OutboxWorker::records()->post([folder = m_folder] { QFile::remove(folder + u'/' + drillFile); });
}

void PracticeRecords::loadDrill(QObject *context, std::function<void(std::optional<Drill>)> done)
{
    readOnWorker<std::optional<Drill>>(
        context,
        [folder = m_folder]() -> std::optional<Drill> {
            const std::optional<QJsonObject> json = readFile(folder, drillFile);
            return json ? Drill::fromJson(*json) : std::nullopt;
        },
        std::move(done));
}

void PracticeRecords::prune(QDateTime now)
{
    OutboxWorker::records()->post([folder = m_folder, now] {
        // keepSeconds is 7 × 24 × 3600 = 604800, so the cut-off is one week before `now`.
        const QDateTime cutOff = now.addSecs(-keepSeconds);
        for (const auto &[prefix, count] : {std::pair{u"times-"_s, timeLogs}, std::pair{u"kept-"_s, keptSessions}}) {
            const QFileInfoList files = filesOf(folder, prefix);
            for (qsizetype i = 0; i < files.size(); ++i) {
                // A file goes when its index is past the count or when it is older than the
                // cut-off. For example, with 25 time logs, indexes 20 to 24 are removed whatever
                // their age.
                if (i >= count || files.at(i).lastModified() < cutOff)
                    QFile::remove(files.at(i).absoluteFilePath());
            }
        }
    });
}

void PracticeRecords::drain()
{
    // Blocks the caller until the records queue catches up with everything posted so far.
    OutboxWorker::records()->drain();
}

void PracticeRecords::shutDown()
{
    OutboxWorker::records()->stop();
}

} // namespace tuvek
