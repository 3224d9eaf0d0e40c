#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tuvek {

// How long each question of a session was on screen on this computer, kept beside the session while it
// runs and for a week after (see PracticeRecords). Small by construction: one entry per question shown,
// at most `maxEntries`, each at most `maxMsPerQuestion`.
struct QuestionTimes {
    static constexpr int formatVersion = 1;
    static constexpr int maxEntries = 500;
    static constexpr int maxSubjects = 16;
    static constexpr qint64 maxMsPerQuestion = 24LL * 3600 * 1000;

    struct Entry {
        qint64 questionId = 0;
        int subjectIndex = 0; // into `subjects`
        int number = 0;       // 1-based within its subject
        qint64 ms = 0;
        bool operator==(const Entry &) const = default;
    };

    QString sessionId;
    QString mode;
    int durationMinutes = 0;  // the examination's length; 0 for untimed sessions
    QStringList subjects;     // in the session's order
    QList<int> questionCounts; // per subject: the questions of its pack (0 while unknown)
    QList<Entry> entries;     // in the order the questions were first shown
    // False once part of the session is known to have happened elsewhere (another computer, or before
    // this computer kept a log): such a log is never shown.
    bool complete = true;
    bool finished = false;
    QDateTime updatedAt;      // UTC

    // Adds `ms` to the question (creating its entry; nothing beyond `maxEntries`). Returns false when
    // nothing could be added.
    bool add(qint64 questionId, const QString &subject, int number, qint64 ms);
    // Makes sure `subject` is listed and records its pack size.
    void setQuestionCount(const QString &subject, int count);
    const Entry *entry(qint64 questionId) const;
    qint64 totalMs() const;

    QJsonObject toJson() const;
    // None for anything that is not a log of this format (a damaged or foreign file).
    static std::optional<QuestionTimes> fromJson(const QJsonObject &json);
    bool operator==(const QuestionTimes &) const = default;
};

} // namespace tuvek
