#pragma once

#include "models/practice/PracticeWire.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tuvek {

// The questions of a finished session, kept on this computer so that its missed questions can be practised
// again offline with their real options. The review the service sends names no question ids, so its
// items are matched to these questions by subject and text (ReviewMatch).
struct KeptSession {
    static constexpr int formatVersion = 1;
    // At most this much question text and options per session; questions beyond it are not kept (their
    // review items are practised as cards).
    static constexpr qint64 maxBytes = 1024 * 1024;

    QString sessionId;
    QString mode;
    QStringList subjects;                        // in session order
    QHash<QString, QList<PackQuestion>> packs;   // by subject
    QDateTime finishedAt;                        // UTC

    // The session with its packs cut to `maxBytes` (in subject order, then question order).
    KeptSession bounded() const;
    // What a question costs of `maxBytes`: its texts in UTF-8 and a little for the structure.
    static qint64 sizeOf(const PackQuestion &question);
    int questionCount() const;

    QJsonObject toJson() const;
    // None for anything that is not a kept session of this format.
    static std::optional<KeptSession> fromJson(const QJsonObject &json);
    bool operator==(const KeptSession &) const = default;
};

} // namespace tuvek
