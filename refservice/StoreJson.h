#pragma once

#include "Store.h"

// How the service's records are kept in its files: the snapshot and the journal's lines hold the same
// JSON objects for a record.
namespace tuvek::refservice::storejson {

QJsonObject candidateJson(const Candidate &c);
Candidate candidateFromJson(const QJsonObject &o);
QJsonObject marketerJson(const Marketer &m);
Marketer marketerFromJson(const QJsonObject &o);
QJsonObject tokenJson(const Token &t);
Token tokenFromJson(const QJsonObject &o);
// A guest key's record: when it was last used.
QJsonObject guestKeyJson(const QDateTime &lastUsed);
QDateTime guestKeyFromJson(const QJsonObject &o);

} // namespace tuvek::refservice::storejson
