#pragma once

#include "core/Clock.h"
#include "models/practice/PracticeWire.h"
#include "models/practice/QuestionTimes.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace tuvek {

class LocalSession;
class PracticeNotifier;
class PracticeRecords;

// Keeps, for the running session, how long each question is on screen (QuestionTimes), and the questions
// of each finished session (KeptSession), in the practice records. It only watches the practice
// controller: each published change says which question is shown, and the time since the last change is
// added to the question that was shown until then (on the monotonic clock). The log is written when the
// question or the number of answers changes, every `checkpointEvery` while a question stays, and when the
// session ends, so a killed program loses at most that much of one question's time. A resumed session adds
// to its log. A log is marked incomplete when part of the session happened where it was not kept: a
// session adopted mid-way without a log of its own (started elsewhere), or one whose answers include a
// question this log never timed (answered elsewhere since); such a log is never shown.
class SessionRecorder : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds checkpointEvery{8};
    // A session adopted with less than this already spent, and no answers, started here.
    static constexpr std::chrono::seconds freshStart{60};

    // `records` and `clock` default to the process-wide ones.
    explicit SessionRecorder(PracticeNotifier *notifier, PracticeRecords *records = nullptr, Clock *clock = nullptr,
                             QObject *parent = nullptr);
    ~SessionRecorder() override;

    // Records the app-wide controller's sessions (once).
    static void attach(PracticeNotifier *notifier);

    // The running session's log as it stands (tests); none without a session.
    std::optional<QuestionTimes> times() const;

private:
    struct Shown {
        qint64 questionId = 0;
        QString subject;
        int number = 0;
    };

    void onStateChanged();
    void begin(const LocalSession &session);
    // What this run timed (`delta`) laid over what was kept before (`base`).
    struct Run {
        QuestionTimes delta;
        QSet<qint64> answeredAtAdoption;
        bool startedHere = false;
    };
    static QuestionTimes merged(const std::optional<QuestionTimes> &base, const Run &run);
    void baseLoaded(const QString &sessionId, std::optional<QuestionTimes> base);
    void follow(const LocalSession &session);
    // Adds the time since the last fold to the question shown.
    void fold();
    void save();
    void end(bool finished);

    QPointer<PracticeNotifier> m_notifier;
    PracticeRecords *m_records;
    Clock *m_clock;
    std::unique_ptr<ClockTimer> m_checkpoint;

    QString m_sessionId; // the session recorded; empty for none
    Run m_run;                 // until the kept log has been read
    QuestionTimes m_times;     // after that: the whole log
    bool m_baseLoaded = false;
    QHash<QString, Run> m_waiting; // sessions that ended before their kept log was read
    std::optional<Shown> m_shown;
    std::chrono::microseconds m_foldedAt{0};
    int m_answered = 0;
    int m_packVersion = -1;
    QHash<QString, QList<PackQuestion>> m_packs; // the session's packs, kept when it finishes
    QStringList m_subjects;
};

} // namespace tuvek
