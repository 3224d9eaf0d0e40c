#pragma once

#include "support/Await.h"

namespace tuvek::test {

// The practice tests' name for await(): runs a task to completion and rethrows what it threw.
template<typename T>
T awaitTask(QCoro::Task<T> task)
{
    return await(std::move(task));
}

} // namespace tuvek::test
