/*
 * Fetches the candidate's finished sessions from the API and turns the reply into PastResult
 * values. list() sends the request and hands the reply to decodeList(), which does all the shape
 * checks, so a test can decode a reply without a client.
 */
#include "services/results/ResultsService.h"

#include "core/ApiClient.h"
#include "models/Decode.h"

#include <QJsonArray>
#include <QUrlQuery>

namespace tuvek {

using namespace Qt::StringLiterals;

ResultsService::ResultsService(ApiClient *api) : m_api(api) { }

QCoro::Task<QList<PastResult>> ResultsService::list()
{
    // A client left null at construction is looked up again on every call.
    ApiClient *api = m_api ? m_api : ApiClient::instance();
    QUrlQuery query;
    query.addQueryItem(u"limit"_s, QString::number(listLimit));
    const QJsonObject reply = co_await api->get(u"/app/v1/results"_s, query);
    co_return decodeList(reply);
}

QList<PastResult> ResultsService::decodeList(const QJsonObject &reply)
{
    QList<PastResult> sessions;
    for (const QJsonValue &v : decode::requireArray(reply, "sessions"_L1)) {
        // A single non-object element fails the whole reply instead of being skipped.
        if (!v.isObject())
            throw DecodeError(u"elements of \"sessions\" must be objects, got %1"_s.arg(decode::typeName(v)));
        sessions.append(PastResult::fromJson(v.toObject()));
    }
    return sessions;
}

} // namespace tuvek
