#pragma once

#include <QString>

#include <exception>

namespace tuvek {

// How a provider publishes a failure: an ApiException or DecodeError in its text form (toString), any
// other standard exception by its message, anything else as `fallback`.
QString errorTextOf(std::exception_ptr failure, const QString &fallback);

} // namespace tuvek
