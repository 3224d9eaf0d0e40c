/*
 * Holds one catalog fetch as a small state machine: load() moves Idle or Error to Loading and
 * starts the coroutine run(), which awaits the producer and ends in Data or Error with one changed
 * signal. The list accessors turn the kept CatalogMeta into values for QML and give empty lists
 * until data has arrived.
 */
#include "providers/practice/CatalogProvider.h"

#include "providers/ErrorText.h"
#include "services/practice/CatalogService.h"

#include <QPointer>
#include <QVariantMap>

namespace tuvek {

using namespace Qt::StringLiterals;

CatalogProvider *CatalogProvider::instance()
{
    // Created on the first call with the default producer and never deleted.
    static CatalogProvider *provider = new CatalogProvider();
    return provider;
}

CatalogProvider::CatalogProvider(Producer producer, QObject *parent)
    : QObject(parent)
    , m_producer(std::move(producer))
{
    if (!m_producer) {
        // The CatalogService is made inside the coroutine, so it lives as long as the fetch it
        // serves.
        m_producer = []() -> QCoro::Task<CatalogMeta> {
            CatalogService service;
            co_return co_await service.fetchMeta();
        };
    }
}

void CatalogProvider::load()
{
    // Idle and Error fall through, so a failed fetch can be tried again, while arrived data is
    // never fetched twice.
    if (m_state == State::Loading || m_state == State::Data)
        return;
    m_state = State::Loading;
    m_errorText.clear();
    Q_EMIT changed();
    // run() is started without being awaited; its outcome reaches readers through the later
    // changed signal.
    run();
}

QCoro::Task<> CatalogProvider::run()
{
    // The provider may be destroyed while the fetch is suspended; the guard after the await then
    // drops the outcome.
    QPointer<CatalogProvider> self(this);
    std::optional<CatalogMeta> meta;
    QString errorText;
    try {
        meta = co_await m_producer();
    } catch (...) {
        // Any exception type becomes text here; meta stays empty, which selects the error branch
        // below.
        errorText = errorTextOf(std::current_exception(), u"Unknown error"_s);
    }
    if (!self)
        co_return;
    if (meta) {
        m_data = std::move(meta);
        m_state = State::Data;
    } else {
        m_errorText = errorText;
        m_state = State::Error;
    }
    Q_EMIT changed();
}

QStringList CatalogProvider::subjects() const
{
    return m_data ? m_data->subjects : QStringList();
}

QVariantList CatalogProvider::modes() const
{
    QVariantList out;
    if (m_data) {
        for (const PracticeMode &m : m_data->modes)
            out.append(QVariantMap{{u"key"_s, m.key}, {u"label"_s, m.label}});
    }
    return out;
}

QVariantList CatalogProvider::practiceSets() const
{
    QVariantList out;
    if (m_data) {
        for (const PracticeSetMeta &s : m_data->practiceSets)
            out.append(QVariantMap{{u"id"_s, s.id}, {u"name"_s, s.name}});
    }
    return out;
}

QVariantList CatalogProvider::yearsFor(const QString &subject) const
{
    QVariantList out;
    if (m_data) {
        for (int y : m_data->yearsFor(subject))
            out.append(y);
    }
    return out;
}

} // namespace tuvek
