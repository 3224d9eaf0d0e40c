/*
 * Builds each practice request under one base path and sends it through an API client, either the
 * one given or the process-wide one, looked up on each call. Most calls decode the reply into a
 * PracticeResponse, while currentRaw returns the object untouched. An optional guest key goes into
 * a header on POST and into a query item on GET. The four progress calls share one POST helper and
 * differ only in their path.
 */
#include "services/practice/PracticeService.h"

#include "core/ApiClient.h"

namespace tuvek {

using namespace Qt::StringLiterals;

namespace {
// Ends in a slash, so each endpoint appends only its own name.
const QString kBase = u"/app/v1/practice/"_s;

bool hasKey(const PracticeService::DemoKey &demoKey)
{
    // An empty key counts as absent, so it is never sent.
    return demoKey.has_value() && !demoKey->isEmpty();
}
} // namespace

PracticeService::PracticeService(ApiClient *api)
    : m_api(api)
{
}

ApiClient *PracticeService::api() const
{
    // A null `api` falls back to the process-wide client on every call rather than once at
    // construction.
    return m_api ? m_api : ApiClient::instance();
}

QList<QPair<QByteArray, QByteArray>> PracticeService::_demoHeaders(const DemoKey &demoKey)
{
    if (!hasKey(demoKey))
        return {};
    return {{QByteArrayLiteral("X-Demo-Session"), demoKey->toUtf8()}};
}

QUrlQuery PracticeService::_demoQuery(const DemoKey &demoKey)
{
    QUrlQuery query;
    if (hasKey(demoKey))
        query.addQueryItem(u"demo_session"_s, *demoKey);
    return query;
}

QJsonObject PracticeService::startBody(const QString &mode, std::optional<qint64> practiceSetId,
                                       const QString &questionType, const QString &subject,
                                       std::optional<int> year)
{
    QJsonObject body{{"mode"_L1, mode}, {"subject"_L1, subject}, {"question_type"_L1, questionType}};
    // Only the presence of `year` is checked, so a year of 0 is still sent.
    if (year)
        body.insert("year"_L1, *year);
    if (practiceSetId)
        body.insert("practice_set_id"_L1, *practiceSetId);
    return body;
}

QCoro::Task<PracticeResponse> PracticeService::start(QString mode, std::optional<qint64> practiceSetId,
                                                     QString questionType, QString subject,
                                                     std::optional<int> year)
{
    // Sends no guest key header.
    const QJsonObject reply = co_await api()->post(
        kBase + u"start"_s, startBody(mode, practiceSetId, questionType, subject, year));
    co_return PracticeResponse::fromJson(reply);
}

QCoro::Task<PracticeResponse> PracticeService::startDemo(QString mode, DemoKey demoKey)
{
    // Not a coroutine itself. It hands back postWithKey's task, whose frame owns the moved
    // arguments.
    return postWithKey(u"demo"_s, QJsonObject{{"mode"_L1, mode}}, std::move(demoKey));
}

QCoro::Task<QJsonObject> PracticeService::currentRaw(DemoKey demoKey)
{
    // Returned without decoding, so the caller sees exactly what the server sent.
    co_return co_await api()->get(kBase + u"current"_s, _demoQuery(demoKey));
}

QCoro::Task<PracticeResponse> PracticeService::pack(QString subject, DemoKey demoKey)
{
    QUrlQuery query;
    query.addQueryItem(u"subject"_s, subject);
    // Added after "subject", the same item _demoQuery would build.
    if (hasKey(demoKey))
        query.addQueryItem(u"demo_session"_s, *demoKey);
    const QJsonObject reply = co_await api()->get(kBase + u"pack"_s, query);
    co_return PracticeResponse::fromJson(reply);
}

QCoro::Task<PracticeResponse> PracticeService::postWithKey(QString path, QJsonObject body, DemoKey demoKey)
{
    // Only POST requests carry the guest key as a header.
    const QJsonObject reply = co_await api()->post(kBase + path, body, _demoHeaders(demoKey));
    co_return PracticeResponse::fromJson(reply);
}

QCoro::Task<PracticeResponse> PracticeService::sync(QJsonObject progressBody, DemoKey demoKey)
{
    // sync, submit, done and forceSubmit send the same body shape to different paths.
    return postWithKey(u"sync"_s, std::move(progressBody), std::move(demoKey));
}

QCoro::Task<PracticeResponse> PracticeService::submit(QJsonObject progressBody, DemoKey demoKey)
{
    return postWithKey(u"submit"_s, std::move(progressBody), std::move(demoKey));
}

QCoro::Task<PracticeResponse> PracticeService::done(QJsonObject progressBody, DemoKey demoKey)
{
    return postWithKey(u"done"_s, std::move(progressBody), std::move(demoKey));
}

QCoro::Task<PracticeResponse> PracticeService::forceSubmit(QJsonObject progressBody, DemoKey demoKey)
{
    return postWithKey(u"force-submit"_s, std::move(progressBody), std::move(demoKey));
}

QCoro::Task<PracticeResponse> PracticeService::review(DemoKey demoKey)
{
    // On GET the guest key travels in the query instead of a header.
    const QJsonObject reply = co_await api()->get(kBase + u"review"_s, _demoQuery(demoKey));
    co_return PracticeResponse::fromJson(reply);
}

} // namespace tuvek
