#pragma once

#include <QString>

#include <exception>

namespace tuvek {

// How a provider publishes a failure: an ApiException or DecodeError in its text form (toString), any
// other standard exception by its message, anything else as `fallback`.
QString errorTextOf(std::exception_ptr failure, const QString &fallback);

// What a candidate reads about a failure: a sentence they understand, and beneath it, in small type and
// for support, the technical text (empty when the sentence says it all).
struct FailureWords {
    QString sentence;
    QString detail;
    bool operator==(const FailureWords &) const = default;
};

inline const QString kSomethingWentWrong = QStringLiteral("Something went wrong. Please try again.");

// The one mapping from a failure to words:
// - no connection and time-outs: the client's own sentences ("Cannot reach the server. ...");
// - the service busy or unavailable (429, 502, 503, 504): "The service is busy right now. ...";
// - the sign-in ended (401, "session_replaced", "session_invalid"): "Your sign-in has ended. ...";
// - a reply that could not be read (not JSON, or a DecodeError): "The service's reply could not be read. ...";
// - any other server refusal: the server's own message (written for the user);
// - a marketer failure: its message, which is worded for the user already;
// - anything else: `fallback`, with what the failure says as the detail.
FailureWords describeFailure(std::exception_ptr failure, const QString &fallback = kSomethingWentWrong);
// The same for a failure already published as text (errorTextOf): the text form of an ApiException or a
// DecodeError is mapped as the failure itself would be; any other text is already words and stays.
FailureWords describeFailureText(const QString &text);

} // namespace tuvek
