/*
 * Opens the whole app window against a local HTTP server that answers the results, review and
 * logout paths from canned replies. Each route records the request, then picks the reply stored
 * under "path token" or else under the path alone; when neither exists it answers 404 with an
 * empty body. The constructor installs an in-memory secure store, points the API client and
 * settings at the server, and only then loads the root window and waits for screensReady. open()
 * and push() navigate and wait until the screens settle, and find(), property() and click() act on
 * the current screen.
 */
#include "ResultsFixture.h"

#include "core/ApiClient.h"
#include "core/AppSettings.h"
#include "core/SecureStorage.h"
#include "shell/AppRouter.h"
#include "shell/AppStartup.h"
#include "support/ScreenQuery.h"
#include "support/WindowInput.h"

#include <QCoreApplication>
#include <QHttpServerResponder>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tuvek::test {

ResultsFixture::ResultsFixture()
{
    for (const char *path : {"/app/v1/results", "/app/v1/practice/review", "/app/v1/auth/logout"}) {
        m_server.http().route(QString::fromLatin1(path), [this](const QHttpServerRequest &request) {
            const RecordedRequest recorded = RecordedRequest::from(request);
            m_requests.append(recorded);
            const QString path = recorded.path;
            const QByteArray auth = findHttpHeader(recorded.headers, "Authorization").value_or(QByteArray());
            // The token is whatever follows "Bearer ": "Bearer t1" gives "t1". A missing header or
            // any other scheme gives an empty token.
            const QString token = auth.startsWith("Bearer ") ? QString::fromUtf8(auth.mid(7)) : QString();
            const QString keyed = path + u' ' + token;
            // A reply stored with a token answers only requests carrying that token. reply(path,
            // body, 200, "t1") serves t1, while other tokens fall back to the path-only reply or
            // to 404.
            const Canned canned = m_replies.contains(keyed) ? m_replies.value(keyed)
                                                            : m_replies.value(path, Canned{404, {}});
            return QHttpServerResponse(canned.body, QHttpServerResponder::StatusCode(canned.status));
        });
    }

    m_storage = new MemorySecureStorage();
    SecureStorage::setInstance(m_storage);
    ApiClient::Config config;
    config.baseUrl = m_server.baseUrl();
    config.connectTimeout = std::chrono::milliseconds(2000);
    config.receiveTimeout = std::chrono::milliseconds(8000);
    ApiClient::configureForTesting(config);
    // The settings are copied, edited and set back, so only the API base and the two share links
    // change.
    AppSettings settings = AppSettings::instance();
    settings.apiBase = m_server.baseUrl();
    settings.shareWebUrl = QUrl(QStringLiteral("https://tuvekjamb.ng"));
    settings.shareDownloadUrl = QUrl(QStringLiteral("https://tuvekjamb.ng/download"));
    AppSettings::setInstance(settings);

    prepareApplication();
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_window = loadRoot(*m_engine);
    // When the root fails to load, the window stays null and set-up stops here, so callers must
    // check for a window.
    if (!m_window)
        return;
    prepareWindow(m_window);
    waitUntil([this] { return m_window->property("screensReady").toBool(); });
}

ResultsFixture::~ResultsFixture()
{
    // The engine and its window are destroyed here, in the destructor body, before any member is
    // destroyed.
    m_engine.reset();
}

void ResultsFixture::reply(const QString &path, const QJsonObject &body, int status, const QString &token)
{
    // An empty token stores the reply under the path alone, which then answers every token without
    // its own entry.
    m_replies.insert(token.isEmpty() ? path : path + u' ' + token, Canned{status, body});
}

QList<RecordedRequest> ResultsFixture::requestsTo(const QString &path) const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &r : m_requests) {
        if (r.path == path)
            found.append(r);
    }
    return found;
}

bool ResultsFixture::open(const QString &path)
{
    if (!appRouter().go(path))
        return false;
    // False if the router refuses the path or the screens do not settle within waitUntil's limit.
    return waitUntil([this] { return screensSettled(m_window); });
}

bool ResultsFixture::push(const QString &path)
{
    appRouter().push(path);
    return waitUntil([this] { return screensSettled(m_window); });
}

QObject *ResultsFixture::find(const QString &name) const
{
    return findOnCurrentScreen(m_window, name);
}

QVariant ResultsFixture::property(const QString &name, const char *property) const
{
    QObject *o = find(name);
    return o ? o->property(property) : QVariant();
}

void ResultsFixture::click(const QString &name)
{
    auto *button = qobject_cast<QQuickItem *>(find(name));
    QVERIFY2(button, qPrintable(name));
    QString why;
    // Unlike a signal call, this is a real click inside the window. `why` carries the reason when
    // clickInWindow cannot click the item.
    QVERIFY2(clickInWindow(button, &why), qPrintable(name + QStringLiteral(": ") + why));
}

} // namespace tuvek::test
