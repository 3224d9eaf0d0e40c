#pragma once

#include "models/practice/PracticeResponse.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <QCoroTask>

#include <optional>

namespace tuvek {

class ApiClient;

// The practice endpoints under "/app/v1/practice/". Every failure passes through: ApiException from
// the API client, DecodeError for a reply of the wrong shape. A 2xx refusal is a response whose
// `success` is false. A guest key is sent only when present and not empty: as the header
// "X-Demo-Session" on POST, as the query parameter "demo_session" on GET.
class PracticeService
{
public:
    using DemoKey = std::optional<QString>;

    // `api` defaults to ApiClient::instance().
    explicit PracticeService(ApiClient *api = nullptr);

    // POST "start" with "mode", "subject", "question_type", then "year" and "practice_set_id" when
    // given. Never carries a guest key.
    QCoro::Task<PracticeResponse> start(QString mode, std::optional<qint64> practiceSetId,
                                        QString questionType, QString subject,
                                        std::optional<int> year);
    // POST "demo" with "mode".
    QCoro::Task<PracticeResponse> startDemo(QString mode, DemoKey demoKey);
    // GET "current"; the raw reply object.
    QCoro::Task<QJsonObject> currentRaw(DemoKey demoKey = std::nullopt);
    // GET "pack" with "subject", then "demo_session".
    QCoro::Task<PracticeResponse> pack(QString subject, DemoKey demoKey);
    // POST with a progress body (see progressBody in models/PracticeWire.h).
    QCoro::Task<PracticeResponse> sync(QJsonObject progressBody, DemoKey demoKey);
    QCoro::Task<PracticeResponse> submit(QJsonObject progressBody, DemoKey demoKey);
    QCoro::Task<PracticeResponse> done(QJsonObject progressBody, DemoKey demoKey);
    QCoro::Task<PracticeResponse> forceSubmit(QJsonObject progressBody, DemoKey demoKey);
    // GET "review".
    QCoro::Task<PracticeResponse> review(DemoKey demoKey);

    // The start request's body, keys in the order "mode", "subject", "question_type", "year",
    // "practice_set_id" (the last two only when given).
    static QJsonObject startBody(const QString &mode, std::optional<qint64> practiceSetId,
                                 const QString &questionType, const QString &subject,
                                 std::optional<int> year);
    // One "X-Demo-Session" header, or none when the key is absent or empty.
    static QList<QPair<QByteArray, QByteArray>> _demoHeaders(const DemoKey &demoKey);
    // One "demo_session" item, or an empty query when the key is absent or empty.
    static QUrlQuery _demoQuery(const DemoKey &demoKey);

private:
    // POST to `path` under "/app/v1/practice/" with the guest key header, decoded.
    QCoro::Task<PracticeResponse> postWithKey(QString path, QJsonObject body, DemoKey demoKey);
    ApiClient *api() const;

    ApiClient *m_api;
};

} // namespace tuvek
