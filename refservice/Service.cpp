/*
 * Wires the API areas to one transport and brings the data folder up. The constructor lets each
 * API object register its routes on the transport's shared route table. start then makes the
 * folder, loads the state, seeds a fresh folder and saves when anything changed in memory. It also
 * writes the sample documents, builds the question bank and starts a one-second timer that drives
 * the session sweep.
 */
#include "Service.h"

#include "Bank.h"
#include "Seed.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace tuvek::refservice {

Service::Service(ServiceOptions options, QObject *parent)
    : QObject(parent), m_context(std::move(options)), m_transport(m_context.options().verbose)
{
    Routes &routes = m_transport.routes();
    m_accounts.addRoutes(routes);
    m_practice.addRoutes(routes);
    m_library.addRoutes(routes);
    m_marketer.addRoutes(routes);
    m_control.addRoutes(routes);
}

bool Service::start(QString *error)
{
    const QString dataDir = m_context.options().dataDir;
    if (!QDir().mkpath(dataDir)) {
        *error = QStringLiteral("cannot create the data folder %1").arg(dataDir);
        return false;
    }
    const QString statePath = QDir(dataDir).filePath(QStringLiteral("state.json"));
    // Fresh means no state file existed before loading; it decides both seeding and the save
    // below.
    const bool fresh = !QFileInfo::exists(statePath);
    Store &store = m_context.store();
    if (!store.load(statePath, error))
        return false;
    if (fresh)
        seedAccounts(store);
    // When the option is set, every candidate's generation counter goes up by one.
    if (m_context.options().replaceSessionsAtStart)
        for (auto &c : store.candidates())
            ++c.generation;
    // The state is saved only when seeding or the generation bump changed it in memory.
    if ((fresh || m_context.options().replaceSessionsAtStart) && !store.save()) {
        *error = QStringLiteral("cannot write %1").arg(statePath);
        return false;
    }
    seedDocuments(m_context.documentsDir());
    (void)Bank::instance();
    m_sweep = new QTimer(this);
    m_sweep->setInterval(1000);
    // The timer is a child of the service, so it stops when the service is destroyed.
    connect(m_sweep, &QTimer::timeout, this, [this] { m_sessions.sweep(); });
    m_sweep->start();
    return true;
}

} // namespace tuvek::refservice
