#pragma once

#include <chrono>
#include <optional>

namespace tuvek {

// How long ago the operating system started this process (before any library was loaded or any static
// object built), as the system reports it; none where it cannot say or the figure makes no sense.
// Linux: /proc/self/stat against the boot-time clock (10 ms steps); Windows: the process's creation time.
std::optional<std::chrono::microseconds> timeSinceProcessStart();

} // namespace tuvek
