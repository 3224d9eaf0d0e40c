/*
 * Maps a mode key to SessionMode by exact, case-sensitive match; any other key, including an empty
 * one, gives Other.
 */
#include "models/practice/PracticeKinds.h"

namespace tuvek {

SessionMode sessionModeOf(const QString &modeKey)
{
    if (modeKey == QLatin1String("timed"))
        return SessionMode::Timed;
    if (modeKey == QLatin1String("untimed"))
        return SessionMode::UntimedWithSolutions;
    if (modeKey == QLatin1String("untimed_solution"))
        return SessionMode::UntimedNoSolutions;
    return SessionMode::Other;
}

} // namespace tuvek
