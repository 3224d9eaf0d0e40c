#pragma once

#include <QString>

#include <exception>

namespace tuvek {

// The text a screen shows for a failed request: the message of an ApiException, otherwise the fixed
// fallback "Something went wrong. Please try again.".
QString failureText(std::exception_ptr failure);

} // namespace tuvek
