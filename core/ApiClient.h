#pragma once

#include "core/HttpClient.h"

#include <QJsonObject>
#include <QObject>
#include <QUrlQuery>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace tuvek {

class SecureStorage;

// The app's one gateway to the service's JSON API.
// get/post return a fresh copy of the decoded reply object for a 2xx reply whose `success` is a boolean
// (a 2xx refusal is returned, not thrown); every other outcome throws ApiException.
//
// Token handling: a request without its own "Authorization" gets "Bearer <access_token>" from the
// encrypted store. Only such requests are refreshed and retried on 401 (one shared refresh for all
// concurrent 401s, one retry each) or end the sign-in; a request that brought its own "Authorization"
// (the marketer's token) has its 401 passed on unchanged and never carries the candidate's token.
class ApiClient : public QObject, private HttpInterceptor
{
    Q_OBJECT
public:
    struct Config {
        QUrl baseUrl;
        std::chrono::milliseconds connectTimeout{15000};
        std::chrono::milliseconds receiveTimeout{30000};
        // How long further forced logouts are dropped after one was signalled.
        std::chrono::milliseconds forcedLogoutSuppression{2000};
        // The encrypted store; nullptr means SecureStorage::instance() at the time of use.
        SecureStorage *storage = nullptr;
    };

    static ApiClient *instance();

    // A client of its own (tests). The app uses instance(), which reads AppSettings::instance().apiBase.
    explicit ApiClient(Config config, QObject *parent = nullptr);
    ~ApiClient() override;

    // Test hook: points the process-wide instance at a test server with the given time-outs and resets its
    // refresh and forced-logout state. Applies to an existing instance and to one created later.
    static void configureForTesting(const Config &config);

    QCoro::Task<QJsonObject> get(QString path, QUrlQuery query = {});
    QCoro::Task<QJsonObject> post(QString path, QJsonObject body = {},
                                  QList<QPair<QByteArray, QByteArray>> headers = {});

    // The configured client for raw replies and downloads (token and 401 handling included).
    HttpClient *httpClient();

    // Test hook: how many 401 replies are waiting on the refresh in flight (0 when none runs).
    int refreshWaitersForTesting() const;

    static bool isExemptPath(const QString &path);
    static bool isSessionEnded(const QString &code);

Q_SIGNALS:
    // The message to show on the login screen after the stored sign-in was cleared.
    void forcedLogout(const QString &message);

private:
    // Unreachable: the refresh got no answer (transport failure) or a 5xx; the sign-in is kept and the
    // 401 passed on, so a network blip never ends it. Failed: the service refused the refresh.
    enum class RefreshOutcome { Refreshed, Failed, Unreachable, StoreUnavailable };
    struct RefreshResult {
        RefreshOutcome outcome = RefreshOutcome::Failed;
        QString storeFailure; // why the store could not be used (StoreUnavailable)
    };
    struct RefreshFlight;
    struct FlightAwaiter;

    QCoro::Task<HttpRequest> interceptRequest(HttpRequest request) override;
    QCoro::Task<HttpReply> interceptReply(HttpReply reply) override;

    QCoro::Task<QJsonObject> _request(QByteArray method, QString path, std::optional<QJsonObject> body,
                                      QList<QPair<QByteArray, QByteArray>> extraHeaders, QUrlQuery query);
    QCoro::Task<RefreshResult> _tryRefresh();
    QCoro::Task<> _runRefresh(std::shared_ptr<RefreshFlight> flight);
    QCoro::Task<RefreshResult> _doRefresh();
    QCoro::Task<HttpReply> _retry(HttpRequest request);
    QCoro::Task<> _forceLogout(QString message);

    static std::optional<QString> _errorCode(const QJsonValue &body);
    static std::optional<QString> _errorMessage(const QJsonValue &body);

    SecureStorage *storage() const;
    void apply(const Config &config);

    Config m_config;
    HttpClient *m_http = nullptr;
    HttpClient *m_refreshHttp = nullptr;
    std::shared_ptr<RefreshFlight> m_refresh;
    bool m_forcedLogoutActive = false;
    quint64 m_forcedLogoutGeneration = 0;
};

} // namespace tuvek
