#include "providers/ErrorText.h"

#include "core/ApiException.h"
#include "models/Decode.h"

namespace tuvek {

QString errorTextOf(std::exception_ptr failure, const QString &fallback)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &e) {
        return e.toString();
    } catch (const DecodeError &e) {
        return e.toString();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return fallback;
    }
}

} // namespace tuvek
