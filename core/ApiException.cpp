/*
 * Turns failed server calls into ApiException values holding a short code and a message for the
 * user. fromTransport sorts transport failure text by keywords, while fromStatus reads code and
 * message from the reply's detail and falls back to "http_<status>" and defaultMessage. jsonText
 * and presentText turn any JSON value, such as a numeric error code, into text.
 */
#include "core/ApiException.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace tuvek {

QString ApiException::jsonText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    // Integral numbers print as plain digits, so 42.0 gives "42". Others use 17 significant
    // digits, enough to read back the same double; 2.5 gives "2.5".
    case QJsonValue::Double: {
        const double d = value.toDouble();
        double whole = 0;
        if (std::modf(d, &whole) == 0.0 && std::fabs(d) < 9.0e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QString();
}

// Only absent and null count as missing. An empty string stays "", so value_or in fromStatus keeps
// it instead of the fallback.
std::optional<QString> ApiException::presentText(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return jsonText(value);
}

namespace {

QString statusCode(int status)
{
    return QStringLiteral("http_%1").arg(status);
}

} // namespace

// m_what is declared after m_code and m_message, so toString already sees both. what() returns a
// pointer into it that lives as long as the exception.
ApiException::ApiException(QString code, QString message)
    : m_code(std::move(code))
    , m_message(std::move(message))
    , m_what(toString().toUtf8())
{
}

QString ApiException::toString() const
{
    return QStringLiteral("ApiException(") + m_code + QStringLiteral(", ") + m_message + QLatin1Char(')');
}

const char *ApiException::what() const noexcept
{
    return m_what.constData();
}

ApiException ApiException::fromTransport(const QString &failureDescription)
{
    // Matching is case-sensitive and "Connection" is tested first. "Connect timeout: ..." holds no
    // "Connection" and becomes timeout, while "Request cancelled: ..." matches neither and becomes
    // unknown with the text as its message.
    if (failureDescription.contains(QLatin1String("SocketException"))
        || failureDescription.contains(QLatin1String("Connection")))
        return ApiException(QStringLiteral("network"),
                            QStringLiteral("Cannot reach the server. Check your internet connection."));
    if (failureDescription.contains(QLatin1String("TimeoutException"))
        || failureDescription.contains(QLatin1String("timeout")))
        return ApiException(QStringLiteral("timeout"), QStringLiteral("The request timed out. Please try again."));
    return ApiException(QStringLiteral("unknown"), failureDescription);
}

ApiException ApiException::fromStatus(int status, const QJsonValue &detail)
{
    if (detail.isObject()) {
        const QJsonObject d = detail.toObject();
        // For status 404 and {"error": 7} this gives code "7" and message "Not found.". For a 404
        // whose detail is the text "gone" it gives code "http_404" and message "gone".
        return ApiException(presentText(d.value(QLatin1String("error"))).value_or(statusCode(status)),
                            presentText(d.value(QLatin1String("message"))).value_or(defaultMessage(status)));
    }
    if (detail.isString())
        return ApiException(statusCode(status), detail.toString());
    return ApiException(statusCode(status), defaultMessage(status));
}

ApiException ApiException::unknown()
{
    return ApiException(QStringLiteral("unknown"), QStringLiteral("Unexpected response format"));
}

QString ApiException::defaultMessage(int status)
{
    switch (status) {
    case 400:
        return QStringLiteral("Invalid request.");
    case 401:
        return QStringLiteral("Session expired. Please log in again.");
    case 403:
        return QStringLiteral("You do not have permission.");
    case 404:
        return QStringLiteral("Not found.");
    case 429:
        return QStringLiteral("Too many requests. Please slow down.");
    case 500:
        return QStringLiteral("Something went wrong on our end. Please try again.");
    case 502:
    case 503:
        return QStringLiteral("Service temporarily unavailable.");
    default:
        return QStringLiteral("Something went wrong.");
    }
}

} // namespace tuvek
