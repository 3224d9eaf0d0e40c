#pragma once

#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

class QQuickItem;

namespace tuvek {

// Asks over `screen` whether to resume the unfinished session: true (Resume), false (Cancel) or none
// (dismissed, or the screen went away).
QCoro::Task<std::optional<bool>> showResumeSessionDialog(QQuickItem *screen);

// What the resume offer of a start screen needs from it.
struct ResumeOffer {
    std::function<bool()> shown;                 // the screen is still shown
    std::function<QCoro::Task<bool>()> resume;   // resumes the unfinished session
    std::function<QString()> errorText;          // the controller's error after a failed resume
    std::function<void()> abandon;               // drops a resumed session the screen can no longer show
};

// The resume offer of the start screens: asks; only "Resume" goes on and runs `resume`. When that
// succeeds and the screen is still shown (`shown()` after each wait), "/practice" is pushed; when it
// fails, `errorText()` (or "Could not resume." when empty) is shown as a notice. A session resumed after
// the screen went away is handed to `abandon` (when given). True when the practice screen was opened.
// Callers build the offer and the task in a statement of its own and then co_await the task: g++ 12
// destroys lambda temporaries made inside a co_await expression twice, which corrupts the reference
// counts of the QPointers they capture.
QCoro::Task<bool> offerResume(QQuickItem *screen, ResumeOffer offer);

} // namespace tuvek
