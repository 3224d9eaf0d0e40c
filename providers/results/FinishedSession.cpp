/*
 * The results area's access to the practice controller. A test fixture, once set, takes the place
 * of the controller's state in current and is dropped by reset.
 */
#include "providers/results/FinishedSession.h"

#include "providers/practice/PracticeNotifier.h"

#include <memory>

namespace tuvek::finishedsession {

namespace {
std::optional<Snapshot> &fixture()
{
    // Function-local static: created on first use and shared by every caller in the process.
    static std::optional<Snapshot> value;
    return value;
}
} // namespace

void setFixture(std::optional<Snapshot> value)
{
    fixture() = std::move(value);
}

Snapshot current()
{
    if (fixture())
        return *fixture();
    const PracticeState &state = PracticeNotifier::instance()->state();
    // A session without an id gives an empty sessionId.
    return Snapshot{state.results(), state.guest(), state.demoKey(), state.sessionId().value_or(QString())};
}

void reset()
{
    fixture().reset();
    PracticeNotifier::instance()->reset();
}

QMetaObject::Connection whenFinished(QObject *context, std::function<void()> onFinished)
{
    PracticeNotifier *notifier = PracticeNotifier::instance();
    // Seeded with whether results are held at connect time: if they already are, the call-back
    // waits until results are dropped and then published again.
    auto hadResults = std::make_shared<bool>(notifier->state().results().has_value());
    return QObject::connect(notifier, &PracticeNotifier::stateChanged, context,
                            [notifier, hadResults, onFinished = std::move(onFinished)] {
                                const bool has = notifier->state().results().has_value();
                                const bool finished = has && !*hadResults;
                                *hadResults = has;
                                if (finished)
                                    onFinished();
                            });
}

} // namespace tuvek::finishedsession
