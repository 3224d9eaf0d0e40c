/*
 * Helpers that move the running LocalSession between subjects. The subject order and the
 * completed-subject list decide which subjects are still open; leaving, undoing a leave and
 * marking fully answered subjects add to or remove from that list. Matching a typed subject, the
 * reveal on skipping and the submit check read the session or add to its revealed set. A leave is
 * only taken back through the SubjectExit that leaveSubject returned, which records whether this
 * call did the marking.
 */
#include "providers/practice/SubjectNavigation.h"

#include <algorithm>

namespace tuvek::SubjectNavigation {

// Walks the subject order, so the result keeps session order. A null `except` (the default) leaves
// nothing out.
QStringList uncompletedSubjects(const LocalSession &session, const QString &except)
{
    QStringList open;
    for (const QString &subject : std::as_const(session.subjectOrder)) {
        if (!session.subjectsCompleted.contains(subject) && (except.isNull() || subject != except))
            open.append(subject);
    }
    return open;
}

SubjectExit leaveSubject(LocalSession &session)
{
    SubjectExit exit;
    exit.leaving = session.subject;
    const QStringList others = uncompletedSubjects(session, exit.leaving);
    // `appended` is set only when this call adds the subject, so undoLeave never removes a
    // completion that was there before the leave.
    if (!session.subjectsCompleted.contains(exit.leaving)) {
        session.subjectsCompleted.append(exit.leaving);
        exit.appended = true;
    }
    // With the current subject completed, the first open subject is the first of the others.
    if (!others.isEmpty())
        exit.target = others.first();
    return exit;
}

void undoLeave(LocalSession &session, const SubjectExit &exit)
{
    if (!exit.appended)
        return;
    // Removes the last occurrence, which is the one leaveSubject appended.
    const qsizetype at = session.subjectsCompleted.lastIndexOf(exit.leaving);
    if (at >= 0)
        session.subjectsCompleted.removeAt(at);
}

std::optional<QString> matchSubject(const LocalSession &session, const QString &typed)
{
    // Only `typed` is trimmed; the session's subject names are compared as stored, lower-cased.
    // For example, "  biology " matches "Biology".
    const QString wanted = typed.trimmed().toLower();
    std::optional<QString> match;
    for (const QString &subject : std::as_const(session.subjectOrder)) {
        // No early exit: when several subjects match, the last one in the order is kept.
        if (subject.toLower() == wanted)
            match = subject;
    }
    return match;
}

std::optional<RevealRecord> revealOnSkip(LocalSession &session)
{
    const PackQuestion *q = session.currentQuestion();
    if (!q || session.kind() != SessionMode::UntimedWithSolutions || !q->correctAnswer
        || session.answers.contains(q->id) || session.revealed.contains(q->id))
        return std::nullopt;
    session.revealed.insert(q->id);
    RevealRecord reveal;
    // clampedIndex is zero-based, so the first question of a pack reports 1.
    reveal.questionNumber = session.clampedIndex() + 1;
    reveal.totalQuestions = int(session.currentPack().size());
    reveal.correctAnswer = *q->correctAnswer;
    reveal.explanation = q->explanation.value_or(QStringLiteral("No explanation provided."));
    return reveal;
}

bool completeAnsweredSubjects(LocalSession &session)
{
    bool marked = false;
    for (const QString &subject : std::as_const(session.subjectOrder)) {
        if (session.subjectsCompleted.contains(subject))
            continue;
        // A subject whose pack is not loaded yields an empty list and is never marked here.
        const QList<PackQuestion> pack = session.packs.value(subject);
        const bool allAnswered = !pack.isEmpty()
            && std::all_of(pack.cbegin(), pack.cend(),
                           [&session](const PackQuestion &q) { return session.answers.contains(q.id); });
        if (allAnswered) {
            session.subjectsCompleted.append(subject);
            marked = true;
        }
    }
    return marked;
}

SubmitCheck submitCheck(const LocalSession &session)
{
    return SubmitCheck{int(session.subjectsCompleted.size()), int(session.subjectOrder.size()),
                       uncompletedSubjects(session)};
}

bool allCompleted(const LocalSession &session)
{
    // Compares counts only, not which subjects are in each list.
    return session.subjectsCompleted.size() >= session.subjectOrder.size();
}

} // namespace tuvek::SubjectNavigation
