/*
 * Turns a stored exception into display text by rethrowing it and catching by type.
 */
#include "features/auth/FailureText.h"

#include "core/ApiException.h"

namespace tuvek {

QString failureText(std::exception_ptr failure)
{
    try {
        // Rethrowing is how the type held in an exception_ptr is found.
        std::rethrow_exception(failure);
    } catch (const ApiException &e) {
        return e.message();
    } catch (...) {
        return QStringLiteral("Something went wrong. Please try again.");
    }
}

} // namespace tuvek
