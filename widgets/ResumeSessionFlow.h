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

// The resume offer of the start screens: asks; only "Resume" goes on and runs `resume`. When that
// succeeds and the screen is still shown (`shown()` after each wait), "/practice" is pushed; when it
// fails, `errorText()` (or "Could not resume." when empty) is shown as a notice. True when the
// practice screen was opened.
QCoro::Task<bool> offerResume(QQuickItem *screen, std::function<bool()> shown,
                              std::function<QCoro::Task<bool>()> resume, std::function<QString()> errorText);

} // namespace tuvek
