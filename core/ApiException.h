#pragma once

#include <QJsonValue>
#include <QString>

#include <exception>
#include <optional>

namespace tuvek {

// The one error value of every failed server call. `message` is fit to show to the user unchanged.
class ApiException : public std::exception
{
public:
    ApiException(QString code, QString message);

    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    // "ApiException(" + code + ", " + message + ")"
    QString toString() const;
    const char *what() const noexcept override;

    // From the full text description of a transport failure.
    static ApiException fromTransport(const QString &failureDescription);
    // From a status (0 when none) and the reply's `detail` (QJsonValue::Undefined when absent).
    static ApiException fromStatus(int status, const QJsonValue &detail);
    // For a reply whose body is not a JSON object.
    static ApiException unknown();
    static QString defaultMessage(int status);
    // The text form of a JSON value as the server sent it: a text as is, an integral number without a
    // fraction, other values in JSON notation; empty for null or absent.
    static QString jsonText(const QJsonValue &value);
    // jsonText of a value that is present, i.e. neither absent nor null; otherwise none.
    static std::optional<QString> presentText(const QJsonValue &value);

private:
    QString m_code;
    QString m_message;
    QByteArray m_what;
};

} // namespace tuvek
