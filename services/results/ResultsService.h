#pragma once

#include "models/results/PastResult.h"

#include <QList>

#include <QCoroTask>

namespace tuvek {

class ApiClient;

// The candidate's finished sessions. Failures pass through: ApiException from the API client, DecodeError
// for a reply of the wrong shape.
class ResultsService
{
public:
    static constexpr int listLimit = 20;

    // `api` defaults to ApiClient::instance().
    explicit ResultsService(ApiClient *api = nullptr);

    // GET "/app/v1/results?limit=20": the reply's "sessions" (required array of objects), in reply order.
    QCoro::Task<QList<PastResult>> list();

    // The decoding of a reply object, shared with tests.
    static QList<PastResult> decodeList(const QJsonObject &reply);

private:
    ApiClient *m_api;
};

} // namespace tuvek
