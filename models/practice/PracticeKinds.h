#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

namespace tuvek {

// Kinds the practice engine tells apart, as enums (QML reads them as PracticeKinds.X).
namespace PracticeKinds {
Q_NAMESPACE

// What a session's mode key means. "untimed_solution" reads "solution" but is the mode without
// solutions; keys the engine does not know behave as untimed without solutions.
enum class SessionMode { Timed, UntimedWithSolutions, UntimedNoSolutions, Other };
Q_ENUM_NS(SessionMode)

// The three final submissions: "submit" (timed, all subjects done), "done" (untimed, all subjects done)
// and "force-submit" (the candidate agreed to finish early, the time ran out or the server closed it).
enum class FinishKind { Submit, Done, Force };
Q_ENUM_NS(FinishKind)

// What a saved indicator shows about the running session's answers: every answer is on disk, a write
// is on its way to the disk, or at least one answer could not be written (it is kept in memory and
// written again on the next answer, sync and submission).
enum class SaveState { Saved, Saving, Unsaved };
Q_ENUM_NS(SaveState)

} // namespace PracticeKinds

using PracticeKinds::FinishKind;
using PracticeKinds::SaveState;
using PracticeKinds::SessionMode;

SessionMode sessionModeOf(const QString &modeKey);

// The solution shown when the candidate moves on from an unanswered question of an untimed session
// with solutions: `next` returns it and stays; the next call moves on.
struct RevealRecord {
    Q_GADGET
    Q_PROPERTY(int questionNumber MEMBER questionNumber CONSTANT)
    Q_PROPERTY(int totalQuestions MEMBER totalQuestions CONSTANT)
    Q_PROPERTY(QString correctAnswer MEMBER correctAnswer CONSTANT)
    Q_PROPERTY(QString explanation MEMBER explanation CONSTANT)
public:
    int questionNumber = 0;   // 1-based number of the question being left
    int totalQuestions = 0;   // questions in its subject
    QString correctAnswer;
    QString explanation;      // "No explanation provided." when the pack has none
    bool operator==(const RevealRecord &) const = default;
};

// What `submit` returns while subjects are still open: the candidate is asked to confirm.
struct SubmitCheck {
    Q_GADGET
    Q_PROPERTY(int completed MEMBER completed CONSTANT)
    Q_PROPERTY(int total MEMBER total CONSTANT)
    Q_PROPERTY(QStringList remaining MEMBER remaining CONSTANT)
public:
    int completed = 0;        // completed subjects
    int total = 0;            // subjects of the session
    QStringList remaining;    // subjects not completed, in session order
    bool operator==(const SubmitCheck &) const = default;
};

} // namespace tuvek

Q_DECLARE_METATYPE(tuvek::RevealRecord)
Q_DECLARE_METATYPE(tuvek::SubmitCheck)
