#pragma once

#include "models/practice/PracticeWire.h"

#include <QObject>
#include <QSet>
#include <QStringList>

#include <QCoroTask>

#include <optional>

namespace tuvek {

class PracticeService;

// Loads the packs of the running session: one subject on demand (`load`) and, after adoption, every
// other subject in the background, one after another (`prefetch`). Reports through return values and
// the `prefetched` signal; it knows nothing of the session itself. `begin` starts a new session's
// loading and makes everything still on its way for an earlier session be dropped.
class PackLoader : public QObject
{
    Q_OBJECT
public:
    explicit PackLoader(PracticeService *service, QObject *parent = nullptr);

    struct Result {
        std::optional<QList<PackQuestion>> questions;  // set when the server handed out the pack
        QString error;  // the text to show when no pack arrived or it came too late
    };

    // A new session (or none): background loading of the earlier one stops.
    void begin(std::optional<QString> demoKey);
    // Loads one subject's pack. Never throws: a refusal or failure gives its error text. The result is
    // for the session of the call; `isCurrent(generation)` tells whether it still runs.
    QCoro::Task<Result> load(QString subject);
    // Loads these subjects one after another in the background, skipping any that `load` has brought
    // meanwhile. Failures are skipped.
    void prefetch(QStringList subjects);

    quint64 generation() const { return m_generation; }
    bool isCurrent(quint64 generation) const { return m_generation == generation; }

Q_SIGNALS:
    // A background pack arrived for the session of `generation`.
    void prefetched(quint64 generation, const QString &subject, const QList<PackQuestion> &questions);

private:
    QCoro::Task<> runPrefetch(QStringList subjects, quint64 generation);

    PracticeService *m_service;
    std::optional<QString> m_demoKey;
    quint64 m_generation = 0;
    QSet<QString> m_loaded;  // subjects `load` brought for the current session
};

} // namespace tuvek
