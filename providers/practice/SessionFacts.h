#pragma once

#include "models/practice/PracticeResponse.h"
#include "providers/practice/LocalSession.h"

#include <QJsonObject>

#include <optional>

namespace tuvek {

// Reading the server's start, demo or resume reply into the facts a LocalSession is built from. Pure
// functions over the reply; nothing here talks to the server or the outbox.
namespace SessionFacts {

// The subject the candidate is in: "current_subject" of the reply's "local", else the question's
// "subject"; empty when both are absent.
QString currentSubject(const PracticeResponse &reply);

// Identity, mode, subject order, position, exam length and the server's elapsed time. The server's
// clock is "local.clock" when that is an object, else the question itself.
LocalSession::Facts of(const PracticeResponse &reply);

// A "current" reply describes an unfinished session only when "success" is true, "session" and
// "question" are objects and the session is not completed. Then gives the reply to adopt (the question,
// the session id in text form, the pack and "local"); else none.
std::optional<PracticeResponse> resumable(const QJsonObject &raw);

} // namespace SessionFacts

} // namespace tuvek
