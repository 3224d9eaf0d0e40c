#pragma once

#include <QTest>

#include <exception>

namespace tuvek::test {

namespace detail {
template<typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::optional<T> &value, std::exception_ptr &failure, bool &done)
{
    try {
        value = co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    done = true;
}
QCoro::Task<> captureVoid(QCoro::Task<> task, std::exception_ptr &failure, bool &done);
} // namespace detail

template<typename T>
T run(QCoro::Task<T> task)
{
    std::optional<T> value;
    std::exception_ptr failure;
    bool done = false;
    auto runner = detail::capture<T>(std::move(task), value, failure, done);
    if (!waitFor([&] { return done; }, 20000))
        qFatal("task did not finish");
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*value);
}

} // namespace tuvek::test
