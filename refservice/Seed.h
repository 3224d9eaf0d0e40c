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

// The seed candidate with three finished sessions (so the results history is not empty), and the seed
// marketer with a statement of direct and indirect earnings.
void seedAccounts(Store &store);

// Sample documents written into `<data>/documents` when that folder does not exist yet: two syllabus
// outlines, a study plan and a PDF of past questions whose name holds spaces and brackets.
void seedDocuments(const QString &folder);

// The message inboxes, newest last (ids ascending). Fixed texts, not part of the saved state. Some
// titles are null; the candidate's inbox fills two pages of 30.
QJsonArray candidateMessages();
QJsonArray marketerMessages();

// A one-page PDF (Helvetica, Latin-1) with a title and lines of text.
QByteArray simplePdf(const QString &title, const QStringList &lines);

} // namespace tuvek::refservice
