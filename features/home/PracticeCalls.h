#pragma once

#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tuvek {

// The practice controller's operations the home and welcome screens use, in one place. By default they
// reach PracticeNotifier::instance(); tests install their own to script the outcomes.
struct PracticeCalls {
    std::function<QCoro::Task<bool>(bool guest)> resumeSession;
    std::function<QCoro::Task<bool>(QString mode)> startDemo;
    std::function<void()> reset;
    // The published state's error text and refusal code.
    std::function<std::optional<QString>()> error;
    std::function<std::optional<QString>()> errorCode;

    static const PracticeCalls &current();
    // Tests: replaces the calls; an empty value returns to the controller's.
    static void install(std::optional<PracticeCalls> calls);
};

} // namespace tuvek
