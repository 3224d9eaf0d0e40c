#pragma once

#include "core/HttpClient.h"

#include <QJsonObject>
#include <QObject>
#include <QUrlQuery>

#include <QCoroTask>

namespace tuvek {

// The app's one gateway to the service's JSON API.
// get/post return a fresh copy of the decoded reply object for a 2xx reply whose `success` is a boolean
// (a 2xx refusal is returned, not thrown); every other outcome throws ApiException.
class ApiClient : public QObject
{
    Q_OBJECT
public:
    static ApiClient *instance();

    QCoro::Task<QJsonObject> get(QString path, QUrlQuery query = {});
    QCoro::Task<QJsonObject> post(QString path, QJsonObject body = {},
                                  QList<QPair<QByteArray, QByteArray>> headers = {});

    // The configured client for raw replies and downloads (token and 401 handling included).
    HttpClient *httpClient();

Q_SIGNALS:
    // The message to show on the login screen after the stored sign-in was cleared.
    void forcedLogout(const QString &message);
};

} // namespace tuvek
