/*
 * Turns failures into words for the candidate. errorTextOf flattens a caught exception into text.
 * describeFailure maps each exception type to a sentence plus a support detail.
 * describeFailureText parses that text back, so failures already published as strings get the same
 * mapping. ApiException codes are sorted by describeApiException.
 */
#include "providers/ErrorText.h"

#include "core/ApiException.h"
#include "core/MessageError.h"
#include "models/Decode.h"
#include "services/marketer/MarketerSession.h"

namespace tuvek {

using namespace Qt::StringLiterals;

namespace {

const QString kBusy = u"The service is busy right now. Please try again in a moment."_s;
const QString kSignInEnded = u"Your sign-in has ended. Please log in again."_s;
const QString kUnreadable = u"The service's reply could not be read. Please try again later."_s;
const QString kConnectionFailed = u"Could not connect to the service. Please try again."_s;

FailureWords words(const QString &sentence, const QString &detail)
{
    // Drops the detail when it equals the sentence, so the same text is not shown twice.
    return {sentence, detail == sentence ? QString() : detail};
}

FailureWords describeApiException(const ApiException &e, const QString &fallback)
{
    const QString &code = e.code();
    QString sentence;
    // "network" and "timeout" keep the exception's own message. An "unknown" code carrying
    // ApiException::unknown()'s message reads as an unreadable reply, and any other "unknown"
    // reads as a failed connection. Unlisted codes keep the server's message.
    if (code == "network"_L1 || code == "timeout"_L1)
        sentence = e.message();
    else if (code == "http_429"_L1 || code == "http_502"_L1 || code == "http_503"_L1 || code == "http_504"_L1)
        sentence = kBusy;
    else if (code == "http_401"_L1 || code == "session_replaced"_L1 || code == "session_invalid"_L1)
        sentence = kSignInEnded;
    else if (code == "unknown"_L1)
        sentence = e.message() == ApiException::unknown().message() ? kUnreadable : kConnectionFailed;
    else
        sentence = e.message();
    // A blank message falls back to the caller's sentence.
    if (sentence.trimmed().isEmpty())
        sentence = fallback;
    return words(sentence, e.toString());
}

} // namespace

QString errorTextOf(std::exception_ptr failure, const QString &fallback)
{
    try {
        // Rethrowing lets the catch clauses choose by the exception's dynamic type; the first
        // clause that matches wins, so their order decides the mapping.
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

FailureWords describeFailure(std::exception_ptr failure, const QString &fallback)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &e) {
        return describeApiException(e, fallback);
    } catch (const DecodeError &e) {
        return words(kUnreadable, e.toString());
    } catch (const MarketerPortalException &e) {
        return words(e.message().trimmed().isEmpty() ? fallback : e.message(), QString());
    } catch (const MessageError &e) {
        // The stores' errors and the like: their text is for support.
        return words(fallback, e.message());
    } catch (const std::exception &e) {
        return words(fallback, QString::fromUtf8(e.what()));
    } catch (...) {
        return words(fallback, QString());
    }
}

FailureWords describeFailureText(const QString &text)
{
    const QString apiPrefix = u"ApiException("_s;
    if (text.startsWith(apiPrefix) && text.endsWith(u')')) {
        // Strips the prefix and the closing parenthesis: "ApiException(http_503, Busy)" gives the
        // code "http_503" and the message "Busy".
        const QString inner = text.mid(apiPrefix.size(), text.size() - apiPrefix.size() - 1);
        const qsizetype comma = inner.indexOf(u", "_s);
        // The split is at the first ", ", so a message containing commas stays whole; text without
        // one falls through to the checks below.
        if (comma >= 0)
            return describeApiException(ApiException(inner.left(comma), inner.mid(comma + 2)), kSomethingWentWrong);
    }
    if (text.startsWith(u"DecodeError("_s) && text.endsWith(u')'))
        return words(kUnreadable, text);
    // Any other text becomes the sentence itself, with no detail.
    return words(text, QString());
}

} // namespace tuvek
