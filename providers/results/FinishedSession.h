#pragma once

#include "models/practice/PracticeResults.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tuvek {

// The results area's one link to the practice controller: what the finished session left behind (its
// results, whether it was a guest session, the guest key), resetting it, and a call-back when a session
// finishes. Everything else in the results area goes through here, so a change of the controller touches
// only this file.
namespace finishedsession {

struct Snapshot {
    std::optional<PracticeResults> results;
    bool guest = false;
    std::optional<QString> demoKey;
    QString sessionId; // empty when unknown
};

// The practice controller's state now, or the fixture when one is set.
Snapshot current();
// Drops the session and its results (the controller's reset); a fixture is dropped too.
void reset();
// Tests and the screenshot tour: results shown without running a session. `std::nullopt` goes back to the
// controller.
void setFixture(std::optional<Snapshot> fixture);
// Runs `onFinished` in `context` each time the controller publishes results it did not hold before.
QMetaObject::Connection whenFinished(QObject *context, std::function<void()> onFinished);

} // namespace finishedsession
} // namespace tuvek
