#pragma once

#include "models/practice/PracticeKinds.h"
#include "providers/practice/LocalSession.h"

#include <optional>

namespace tuvek {

// Moving between subjects on the running session: which subjects are still open, leaving a subject's
// last question, matching a typed subject, the reveal on skipping and the submit check. Works on the
// LocalSession only; loading packs and publishing are the controller's part.
namespace SubjectNavigation {

// The subjects of the order not yet completed, in session order, leaving out `except` when given.
QStringList uncompletedSubjects(const LocalSession &session, const QString &except = {});

// Leaving the last question of the current subject: the subject is marked completed (when it was not
// yet), and `target` is the first open subject when any other subject is still open.
struct SubjectExit {
    QString leaving;
    bool appended = false;            // `leaving` was added to the completed subjects
    std::optional<QString> target;    // where to go; none when every other subject is completed
};
SubjectExit leaveSubject(LocalSession &session);
// Takes back the completion of `exit` (the target's pack could not be loaded).
void undoLeave(LocalSession &session, const SubjectExit &exit);

// The subject of the order equal to `typed` when both are lower-cased and `typed` is trimmed (the
// last such subject); none when nothing matches.
std::optional<QString> matchSubject(const LocalSession &session, const QString &typed);

// In an untimed session with solutions, moving on from an unanswered question with a known correct
// answer that was not revealed yet marks it revealed and gives its solution; otherwise none.
std::optional<RevealRecord> revealOnSkip(LocalSession &session);

// Marks completed every open subject whose loaded pack has an answer for each of its questions (in
// session order): answering everything completes a subject as surely as moving past its last question.
// True when a subject was marked.
bool completeAnsweredSubjects(LocalSession &session);

// Completed and total subjects and the open ones, in session order.
SubmitCheck submitCheck(const LocalSession &session);
// Every subject of the order is completed: the session may be submitted without asking.
bool allCompleted(const LocalSession &session);

} // namespace SubjectNavigation

} // namespace tuvek
