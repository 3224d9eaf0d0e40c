#include "features/home/PracticeCalls.h"

#include "providers/practice/PracticeNotifier.h"

namespace tuvek {

namespace {

PracticeCalls controllerCalls()
{
    PracticeCalls calls;
    calls.resumeSession = [](bool guest) { return PracticeNotifier::instance()->resumeSession(guest); };
    calls.startDemo = [](QString mode) { return PracticeNotifier::instance()->startDemo(std::move(mode)); };
    calls.reset = [] { PracticeNotifier::instance()->reset(); };
    calls.error = [] { return PracticeNotifier::instance()->state().error(); };
    calls.errorCode = [] { return PracticeNotifier::instance()->state().errorCode(); };
    return calls;
}

std::optional<PracticeCalls> &installed()
{
    static std::optional<PracticeCalls> calls;
    return calls;
}

} // namespace

const PracticeCalls &PracticeCalls::current()
{
    static const PracticeCalls controller = controllerCalls();
    return installed() ? *installed() : controller;
}

void PracticeCalls::install(std::optional<PracticeCalls> calls)
{
    installed() = std::move(calls);
}

} // namespace tuvek
