#pragma once

#include "AccountsApi.h"
#include "ControlApi.h"
#include "LibraryApi.h"
#include "MarketerApi.h"
#include "PracticeApi.h"
#include "Transport.h"

#include <QObject>
#include <QSslConfiguration>

class QTimer;

namespace tuvek::refservice {

// The reference service: the shared state, one object per API area, and the transport that carries
// their replies.
class Service : public QObject
{
    Q_OBJECT
public:
    explicit Service(ServiceOptions options, QObject *parent = nullptr);

    bool start(QString *error); // loads or seeds the data folder
    quint16 listen(const QHostAddress &address, quint16 port) { return m_transport.listen(address, port); }
    // Serve HTTPS with this configuration (its certificate chain and key); call before listen().
    void setTls(const QSslConfiguration &config) { m_transport.sslSetup(config); }
    Faults &faults() { return m_transport.faults(); }
    // Answers a request in process, without the network or the faults (fuzzing, benchmarks).
    Reply dispatch(const Request &request) { return m_transport.routes().dispatch(request); }
    // The state in memory (tests and benchmarks compare it with what the files hold).
    const Store &store() const { return m_context.store(); }
    // Runs the periodic sweep now (tests and benchmarks; the service runs it every second).
    void sweep() { m_sessions.sweep(); }

private:
    ServiceContext m_context;
    Identity m_identity{m_context};
    SessionBook m_sessions{m_context, m_identity};
    Transport m_transport;
    AccountsApi m_accounts{m_context, m_identity};
    PracticeApi m_practice{m_context, m_identity, m_sessions};
    LibraryApi m_library{m_context, m_identity};
    MarketerApi m_marketer{m_context, m_identity};
    ControlApi m_control{m_context, m_sessions, m_transport.faults()};
    QTimer *m_sweep = nullptr;
};

} // namespace tuvek::refservice
