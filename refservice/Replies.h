#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrlQuery>

namespace tuvek::refservice {

// The request as the handlers see it (QHttpServerRequest cannot be copied, and replies may be delayed).
struct Request
{
    QString method;
    QString path; // percent-encoded, as received
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
    QHostAddress peer;
};

struct Reply
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
};

// ---- the reply envelope

Reply json(int status, const QJsonObject &o);
// An acceptance: `o` with "success": true.
Reply ok(QJsonObject o = {});
// A refusal inside a 2xx reply: the client reads "message" and "error" and decides.
Reply refusal(const QString &error, const QString &message, QJsonObject extra = {});
// A failure status with the envelope's detail object.
Reply failure(int status, const QString &error, const QString &message);
Reply badRequest(const QString &message);
Reply notFound();

// ---- reading requests

// The body as a JSON object (an empty body is an empty object); false with a 400 reply otherwise.
bool bodyObject(const Request &req, QJsonObject *out, Reply *error);
// The token of an "Authorization: Bearer ..." header, or an empty text.
QString bearerToken(const Request &req);
// Reads `limit` (default, 1 ... 100) and `before_id` from a query; false with a reply for bad values.
bool paging(const QUrlQuery &q, int defaultLimit, int *limit, qint64 *beforeId, Reply *error);

// ---- values

// A JSON number without a fractional part (12 and 12.0, not 12.5 or "12").
bool isInteger(const QJsonValue &v);
QString iso(const QDateTime &t); // UTC, with milliseconds and "Z"
double round2(double x);
QString randomHex(int bytes);

} // namespace tuvek::refservice
