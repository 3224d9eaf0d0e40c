/*
 * Builds the JSON reply envelope and reads parts that many requests share. Acceptances and
 * refusals both go out as 200 and differ only in "success". Failures carry an HTTP error status,
 * with error and message nested under "detail". The other helpers read bodies, bearer tokens and
 * paging values, and make small values.
 */
#include "Replies.h"

#include <QJsonDocument>
#include <QRandomGenerator>

namespace tuvek::refservice {

Reply json(int status, const QJsonObject &o)
{
    return {status, QJsonDocument(o).toJson(QJsonDocument::Compact)};
}

Reply ok(QJsonObject o)
{
    o.insert("success", true);
    return json(200, o);
}

Reply refusal(const QString &error, const QString &message, QJsonObject extra)
{
    // Any "success", "error" or "message" key in extra is overwritten by these.
    extra.insert("success", false);
    extra.insert("error", error);
    extra.insert("message", message);
    return json(200, extra);
}

Reply failure(int status, const QString &error, const QString &message)
{
    return json(status, {{"success", false}, {"detail", QJsonObject{{"error", error}, {"message", message}}}});
}

Reply badRequest(const QString &message) { return failure(400, "invalid_request", message); }

Reply notFound() { return failure(404, "not_found", "Not found."); }

bool bodyObject(const Request &req, QJsonObject *out, Reply *error)
{
    // A body of only whitespace counts as empty and gives an empty object.
    if (req.body.trimmed().isEmpty()) {
        *out = {};
        return true;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(req.body);
    // Well-formed JSON that is an array or a scalar is rejected, just like unparsable text.
    if (!doc.isObject()) {
        *error = badRequest(QStringLiteral("The request body must be a JSON object."));
        return false;
    }
    *out = doc.object();
    return true;
}

QString bearerToken(const Request &req)
{
    const QByteArray h = req.headers.value("authorization");
    // The match is case-sensitive and needs exactly one space, so "bearer abc" gives an empty
    // token.
    if (!h.startsWith("Bearer "))
        return {};
    return QString::fromLatin1(h.mid(7)).trimmed();
}

bool paging(const QUrlQuery &q, int defaultLimit, int *limit, qint64 *beforeId, Reply *error)
{
    *limit = defaultLimit;
    *beforeId = 0;
    // An absent limit keeps the default. "abc", "0" and "101" are rejected. A beforeId of 0 means
    // no cursor was given.
    if (q.hasQueryItem("limit")) {
        bool okay = false;
        *limit = q.queryItemValue("limit").toInt(&okay);
        if (!okay || *limit < 1 || *limit > 100) {
            *error = badRequest(QStringLiteral("limit must be a whole number from 1 to 100."));
            return false;
        }
    }
    if (q.hasQueryItem("before_id")) {
        bool okay = false;
        *beforeId = q.queryItemValue("before_id").toLongLong(&okay);
        if (!okay || *beforeId < 1) {
            *error = badRequest(QStringLiteral("before_id must be a positive whole number."));
            return false;
        }
    }
    return true;
}

bool isInteger(const QJsonValue &v)
{
    // 12.0 gives toInteger 12, which is equal, so it passes. 12.5 gives 12, which differs, so it
    // fails. Strings are not doubles and always fail.
    return v.isDouble() && v.toDouble() == double(v.toInteger());
}

QString iso(const QDateTime &t) { return t.toUTC().toString(Qt::ISODateWithMs); }

// Example: 3.14159 becomes 314.159, rounds to 314, and gives 3.14.
double round2(double x) { return qRound64(x * 100.0) / 100.0; }

QString randomHex(int bytes)
{
    QByteArray b(bytes, Qt::Uninitialized);
    for (auto &ch : b)
        ch = char(QRandomGenerator::system()->bounded(256));
    // Each byte becomes two hex characters, so 8 bytes give 16 characters.
    return QString::fromLatin1(b.toHex());
}

} // namespace tuvek::refservice
