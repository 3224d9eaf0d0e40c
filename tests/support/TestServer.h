#pragma once

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <memory>

namespace tuvek::test {

// A Qt HttpServer on a free loopback port, for tests that speak real HTTP.
class TestServer
{
public:
    TestServer();
    QHttpServer &http() { return m_server; }
    QUrl baseUrl() const { return m_base; }
    quint16 port() const { return m_port; }

private:
    QHttpServer m_server;
    QUrl m_base;
    quint16 m_port = 0;
};

// The address of a loopback port that was free a moment ago and has no listener now: connections are refused.
QUrl unreachableBaseUrl();

} // namespace tuvek::test
