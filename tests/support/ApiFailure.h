#pragma once

#include "core/ApiException.h"
#include "support/Await.h"

#include <optional>

namespace tuvek::test {

// Runs a task to completion; the ApiException it throws, if any, is returned instead of thrown. On success
// the result is stored in `result` when given.
template<typename T>
std::optional<ApiException> failureOf(QCoro::Task<T> &&task, T *result = nullptr)
{
    try {
        T value = await(std::move(task));
        if (result)
            *result = std::move(value);
    } catch (const ApiException &e) {
        return e;
    }
    return std::nullopt;
}

} // namespace tuvek::test
