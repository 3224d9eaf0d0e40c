#pragma once

#include "models/practice/Drill.h"
#include "models/practice/KeptSession.h"
#include "models/practice/QuestionTimes.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace tuvek {

// What the practice area keeps on this computer beside its sessions, as JSON files in one folder of the
// app's data folder (never sent anywhere):
// - each session's question times, "times-<key>.json", rewritten while the session runs (QuestionTimes:
//   at most 500 questions, about 25 bytes each; under 16 KiB per session);
// - each finished session's questions, "kept-<key>.json" (KeptSession: at most 1 MiB per session);
// - the one drill, "drill.json" (Drill: at most 200 items and 1 MiB of text).
// The key is a digest of the session id; every file also names its session, and a file for another
// session reads as none. Time logs and kept sessions go after a week; at most `keptSessions` kept
// sessions and `timeLogs` time logs stay (the most recent). So the folder stays under about 12 MiB.
// Writes run in call order on a worker thread of their own (never queued before an answer's outbox
// write); each replaces its file atomically, and a failed write leaves the old file and is only logged:
// these records help the candidate but are never the answers themselves. Reads run on the same thread,
// after every write called before them, and deliver their result on the main thread to a context object
// of that thread (nothing when the context is gone). A damaged file reads as none.
class PracticeRecords
{
public:
    static constexpr int keptSessions = 10;
    static constexpr int timeLogs = 20;
    static constexpr qint64 keepSeconds = 7 * 24 * 3600;
    // Reading refuses anything larger than this (a damaged or foreign file).
    static constexpr qint64 maxFileBytes = 4 * 1024 * 1024;

    // The process-wide records in the app's data folder.
    static PracticeRecords *instance();
    static QString defaultFolder();

    explicit PracticeRecords(QString folder);
    QString folder() const { return m_folder; }

    void saveTimes(QuestionTimes times);
    void loadTimes(QString sessionId, QObject *context, std::function<void(std::optional<QuestionTimes>)> done);
    // Keeps the finished session's questions (cut to KeptSession::maxBytes), then drops the oldest kept
    // sessions beyond `keptSessions`.
    void keepSession(KeptSession kept);
    void loadKept(QString sessionId, QObject *context, std::function<void(std::optional<KeptSession>)> done);
    void saveDrill(Drill drill);
    void removeDrill();
    void loadDrill(QObject *context, std::function<void(std::optional<Drill>)> done);
    // Drops time logs and kept sessions not written for a week before `now`, and the oldest beyond the
    // counts.
    void prune(QDateTime now);

    // Blocks until everything called so far has run (tests and tools).
    static void drain();
    // For the end of the program, while threads still run: every write called so far reaches the disk.
    static void shutDown();

    // "times-<key>.json" / "kept-<key>.json"
    static QString timesFile(const QString &sessionId);
    static QString keptFile(const QString &sessionId);
    static inline const QString drillFile = QStringLiteral("drill.json");

private:
    QString m_folder;
};

} // namespace tuvek
