#pragma once

#include "models/practice/Catalog.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tuvek {

// The app-wide catalog query: loading, data or error. The catalog is fetched on the first `load()` and
// kept for the rest of the run once it has arrived. A failure is kept only until the next `load()` (a
// "Try again", or the setup page opened again), which fetches it anew.
class CatalogProvider : public QObject
{
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasData READ hasData NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QStringList subjects READ subjects NOTIFY changed)
    Q_PROPERTY(QVariantList modes READ modes NOTIFY changed)
    Q_PROPERTY(QVariantList practiceSets READ practiceSets NOTIFY changed)

public:
    enum class State { Idle, Loading, Data, Error };
    Q_ENUM(State)

    using Producer = std::function<QCoro::Task<CatalogMeta>()>;

    // The process-wide holder; its producer fetches with a fresh CatalogService.
    static CatalogProvider *instance();

    // `producer` defaults to a fresh CatalogService's fetchMeta().
    explicit CatalogProvider(Producer producer = {}, QObject *parent = nullptr);

    // Starts the fetch unless the catalog is loading or has arrived.
    Q_INVOKABLE void load();

    State state() const { return m_state; }
    // Idle counts as loading: a reader sees the indicator until the first outcome.
    bool loading() const { return m_state == State::Loading || m_state == State::Idle; }
    bool hasData() const { return m_state == State::Data; }
    bool hasError() const { return m_state == State::Error; }
    // The failure's text form (ApiException::toString, DecodeError::toString, or the error's text).
    QString errorText() const { return m_errorText; }
    const std::optional<CatalogMeta> &data() const { return m_data; }

    // For the setup page: subjects; modes as {key, label}; practice sets as {id, name}; years of a subject.
    QStringList subjects() const;
    QVariantList modes() const;
    QVariantList practiceSets() const;
    Q_INVOKABLE QVariantList yearsFor(const QString &subject) const;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> run();

    Producer m_producer;
    State m_state = State::Idle;
    std::optional<CatalogMeta> m_data;
    QString m_errorText;
};

} // namespace tuvek
