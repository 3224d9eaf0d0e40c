#pragma once

#include "Store.h"

#include <QJsonArray>
#include <QString>

namespace tuvek::refservice {

// Seed accounts, created on the first start of an empty data folder (documented in README.md).
inline constexpr char kSeedCandidatePhone[] = "08030000001";
inline constexpr char kSeedCandidatePassword[] = "practice123";
inline constexpr char kSeedMarketerPhone[] = "08090000001";
inline constexpr char kSeedMarketerPassword[] = "marketer123";

void seedAccounts(Store &store);

// Sample documents written into `<data>/documents` when that folder does not exist yet.
void seedDocuments(const QString &folder);

// The message inboxes, newest last (ids ascending). Fixed texts, not part of the saved state.
QJsonArray candidateMessages();
QJsonArray marketerMessages();

} // namespace tuvek::refservice
