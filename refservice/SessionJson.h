#pragma once

#include "Store.h"

#include <QDateTime>
#include <QJsonObject>

namespace tuvek::refservice {

// The reply objects that describe a session. `now` is the service's clock, sent as "server_now".

// The questions of one subject of the session, with answers and explanations in the "untimed" mode.
QJsonObject packJson(const Session &s, const QString &subject);
// The current question with the session's clock.
QJsonObject questionJson(const Session &s, const QDateTime &now);
// The position, answers and clock the client adopts.
QJsonObject localJson(const Session &s, const QDateTime &now);
// What a client needs to take over an open session: "session_id", "is_guest", "question", "pack" (of
// the current subject) and "local". Start, demo and resume all answer with it.
QJsonObject openSessionJson(const Session &s, const QDateTime &now);

// The scores of a session: per subject out of 100, a question without a key is not scored.
QJsonObject resultsJson(const Session &s);
// One finished session as the results history lists it.
QJsonObject pastResultJson(const Session &s);

} // namespace tuvek::refservice
