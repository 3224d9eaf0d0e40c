/*
 * Gives tests a loopback HTTP server on a port the system chooses, and a URL whose port was just
 * released.
 */
#include "support/TestServer.h"

#include <QHostAddress>

namespace tuvek::test {

TestServer::TestServer()
{
    // Port 0 lets the system choose; listen returns the chosen port.
    m_port = m_server.listen(QHostAddress::LocalHost, 0);
    m_base = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

QUrl unreachableBaseUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

} // namespace tuvek::test
