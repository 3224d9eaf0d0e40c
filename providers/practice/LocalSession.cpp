/*
 * Holds the running session's mutable facts and derives the current question's view and the timing
 * from them. The current question comes from the pack of `subject` and an `index` clamped to that
 * pack, so an index past the end still shows a question. Timing adds the server's elapsed time to
 * the local time since adoption.
 */
#include "providers/practice/LocalSession.h"

#include <algorithm>

namespace tuvek {

using namespace std::chrono;

LocalSession::LocalSession(const Clock *clock, Facts facts)
    : sessionId(std::move(facts.sessionId))
    , mode(std::move(facts.mode))
    , subjectOrder(std::move(facts.subjectOrder))
    , subjectsCompleted(std::move(facts.subjectsCompleted))
    , subject(std::move(facts.subject))
    , index(facts.index)
    , examDurationMinutes(facts.examDurationMinutes)
    , serverElapsed(facts.serverElapsed)
    , stopwatch(clock)
    , adoptedAt(clock->now())
    , m_clock(clock)
{
}

const QList<PackQuestion> &LocalSession::currentPack() const
{
    // A static empty list lets the reference return work when the subject has no pack loaded.
    static const QList<PackQuestion> empty;
    const auto it = packs.constFind(subject);
    return it == packs.constEnd() ? empty : *it;
}

int LocalSession::clampedIndex() const
{
    const qsizetype n = currentPack().size();
    if (n == 0)
        return -1;
    // Example: index 7 in a 5-question pack gives 4; index −2 gives 0.
    return int(std::clamp<qsizetype>(index, 0, n - 1));
}

const PackQuestion *LocalSession::currentQuestion() const
{
    const int i = clampedIndex();
    return i < 0 ? nullptr : &currentPack().at(i);
}

microseconds LocalSession::elapsed() const
{
    const microseconds wall = milliseconds(adoptedAt.msecsTo(m_clock->now()));
    // Example: wall clock says 5 minutes since adoption after being set back, stopwatch says 10;
    // 10 minutes are used, plus serverElapsed.
    return std::max(wall, stopwatch.elapsed()) + serverElapsed;
}

microseconds LocalSession::remaining() const
{
    if (!isTimed())
        return microseconds(0);
    // Example: 120-minute exam, 30 minutes on the server, 20 locally gives 70 minutes; an overrun
    // clamps to zero.
    const microseconds left = minutes(examDurationMinutes) - elapsed();
    return std::max(left, microseconds(0));
}

int LocalSession::secondsRemaining() const
{
    // Example: 59.9 seconds left shows as 59.
    return int(duration_cast<seconds>(remaining()).count());
}

bool LocalSession::expired() const
{
    // Expired exactly when remaining has clamped to zero; an untimed session never expires.
    return isTimed() && remaining() == microseconds(0);
}

std::optional<Question> LocalSession::buildQuestion() const
{
    const PackQuestion *q = currentQuestion();
    if (!q)
        return std::nullopt;
    const int i = clampedIndex();
    const int total = int(currentPack().size());
    Question view;
    view.subject = subject;
    view.number = i + 1;
    view.total = total;
    view.text = q->questionText;
    view.options = q->options;
    // A subject missing from subjectOrder gives indexOf −1, so subjectNumber 0.
    view.subjectNumber = int(subjectOrder.indexOf(subject)) + 1;
    view.subjectCount = int(subjectOrder.size());
    view.subjects = subjectOrder;
    view.completedSubjects = subjectsCompleted;
    view.hasPrevious = i > 0;
    view.hasNext = i < total - 1;
    const auto it = answers.constFind(q->id);
    if (it != answers.constEnd())
        view.selectedLetter = it->letter;
    view.mode = mode;
    return view;
}

PracticePosition LocalSession::position() const
{
    // The raw index is sent, not the clamped one.
    return PracticePosition{subject, index, subjectsCompleted};
}

} // namespace tuvek
