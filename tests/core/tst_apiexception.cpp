/*
 * Checks how ApiException turns an HTTP status plus an optional JSON detail, or a transport error
 * description, into a code and a user-facing message, and how it prints itself as text. Each
 * data-driven slot pairs a _data table with a slot that fetches one row, builds the exception
 * through a static factory and compares code() and message(). The status rows fix the fallback
 * message table, and the detail rows show which detail shapes override it. Non-null error or
 * message members in an object override it, and so does a plain string; arrays, numbers and null
 * change nothing.
 */
#include "core/ApiException.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using tuvek::ApiException;

// QtTest runs each private slot as a test function; a slot X_data fills rows first and X then runs
// once per row.
class ApiExceptionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fromStatus_data();
    void fromStatus();
    void fromTransport_data();
    void fromTransport();
    void textFormAndUnknown();
};

// The status table and every form of `detail`, in one table.
void ApiExceptionTest::fromStatus_data()
{
    // Rows below are streamed by position, so each row must list its values in this column order.
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonValue>("detail");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");

    // Undefined stands for "no detail given", which is distinct from the explicit JSON null row
    // further down.
    const QJsonValue none(QJsonValue::Undefined);
    const struct {
        int status;
        const char *message;
    } table[] = {
        {400, "Invalid request."},
        {401, "Session expired. Please log in again."},
        {403, "You do not have permission."},
        {404, "Not found."},
        {429, "Too many requests. Please slow down."},
        {500, "Something went wrong on our end. Please try again."},
        {502, "Service temporarily unavailable."},
        {503, "Service temporarily unavailable."},
        {0, "Something went wrong."},
        {200, "Something went wrong."},
        {402, "Something went wrong."},
        {501, "Something went wrong."},
        {504, "Something went wrong."},
    };
    // Each row expects the code "http_" plus the status. For example, 402 expects "http_402" and
    // the generic message, showing that unlisted statuses, including 0 and 2xx, fall back to it.
    for (const auto &row : table) {
        QTest::addRow("status %d without detail", row.status)
            << row.status << none << QStringLiteral("http_%1").arg(row.status) << QString::fromUtf8(row.message);
    }
    QTest::newRow("error and message") << 404 << QJsonValue(QJsonObject{{"error", "no_pack"}, {"message", "No such pack."}})
                                       << "no_pack" << "No such pack.";
    // A missing error keeps the http_404 code even though the message comes from the detail.
    QTest::newRow("message only") << 404 << QJsonValue(QJsonObject{{"message", "No such pack."}}) << "http_404"
                                  << "No such pack.";
    QTest::newRow("error only") << 429 << QJsonValue(QJsonObject{{"error", "slow_down"}}) << "slow_down"
                                << "Too many requests. Please slow down.";
    // Null members count as absent: both code and message fall back to what status 503 gives
    // alone.
    QTest::newRow("null error and message") << 503
                                            << QJsonValue(QJsonObject{{"error", QJsonValue::Null}, {"message", QJsonValue::Null}})
                                            << "http_503" << "Service temporarily unavailable.";
    // A plain string detail becomes the message; 422 is not in the table, so without it the
    // message would be the generic one.
    QTest::newRow("detail as text") << 422 << QJsonValue("Phone number is invalid.") << "http_422"
                                    << "Phone number is invalid.";
    QTest::newRow("2xx with empty detail object") << 200 << QJsonValue(QJsonObject{}) << "http_200"
                                                  << "Something went wrong.";
    // Numbers in error become text: 42 gives "42" and 4.5 gives "4.5", with no added ".0" and no
    // rounding.
    QTest::newRow("numeric error code") << 400 << QJsonValue(QJsonObject{{"error", 42}}) << "42" << "Invalid request.";
    QTest::newRow("fractional error code") << 400 << QJsonValue(QJsonObject{{"error", 4.5}}) << "4.5" << "Invalid request.";
    // Arrays, bare numbers and null are ignored as detail, so these rows match the status-only
    // results.
    QTest::newRow("detail as array") << 500 << QJsonValue(QJsonArray{1, 2}) << "http_500"
                                     << "Something went wrong on our end. Please try again.";
    QTest::newRow("detail as number") << 403 << QJsonValue(7) << "http_403" << "You do not have permission.";
    QTest::newRow("detail null") << 401 << QJsonValue(QJsonValue::Null) << "http_401"
                                 << "Session expired. Please log in again.";
}

void ApiExceptionTest::fromStatus()
{
    QFETCH(int, status);
    QFETCH(QJsonValue, detail);
    QFETCH(QString, code);
    QFETCH(QString, message);
    const ApiException e = ApiException::fromStatus(status, detail);
    QCOMPARE(e.code(), code);
    QCOMPARE(e.message(), message);
}

void ApiExceptionTest::fromTransport_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("code");

    QTest::newRow("connection refused") << "Connection error (1): Connection refused" << "network";
    QTest::newRow("socket exception") << "SocketException: OS Error" << "network";
    // "Connection timeout" holds both a network word and a timeout word and expects network, so
    // the network check wins. The next row, with lower-case "connection", expects timeout, so that
    // check is case-sensitive.
    QTest::newRow("both, network first") << "Connection timeout" << "network";
    QTest::newRow("lower-case connection with timeout") << "connection timeout" << "timeout";
    QTest::newRow("timeout exception") << "TimeoutException after 0:00:30" << "timeout";
    QTest::newRow("receive timeout") << "Receive timeout: no reply data" << "timeout";
    QTest::newRow("other") << "HTTP transport error (302): Protocol failure" << "unknown";
    // All-capital TIMEOUT matches neither check, so timeout detection is case-sensitive too; an
    // unknown result keeps the description as its message.
    QTest::newRow("upper-case TIMEOUT only") << "TIMEOUT" << "unknown";
}

void ApiExceptionTest::fromTransport()
{
    QFETCH(QString, description);
    QFETCH(QString, code);
    const ApiException e = ApiException::fromTransport(description);
    QCOMPARE(e.code(), code);
    // Network and timeout replace the raw description with a fixed text; any other code passes the
    // description through unchanged as the message.
    if (code == QLatin1String("network"))
        QCOMPARE(e.message(), QStringLiteral("Cannot reach the server. Check your internet connection."));
    else if (code == QLatin1String("timeout"))
        QCOMPARE(e.message(), QStringLiteral("The request timed out. Please try again."));
    else
        QCOMPARE(e.message(), description);
}

void ApiExceptionTest::textFormAndUnknown()
{
    const ApiException e = ApiException::unknown();
    QCOMPARE(e.code(), QStringLiteral("unknown"));
    QCOMPARE(e.message(), QStringLiteral("Unexpected response format"));
    QCOMPARE(e.toString(), QStringLiteral("ApiException(unknown, Unexpected response format)"));
    // what() must hold the UTF-8 bytes of toString(), so the two compare equal after decoding.
    QCOMPARE(QString::fromUtf8(e.what()), e.toString());
    const ApiException copy = ApiException(QStringLiteral("x"), QStringLiteral("Ünïcode"));
    // The non-ASCII message shows what() is UTF-8 encoded; any other 8-bit encoding would not
    // decode back to the same text.
    QCOMPARE(QString::fromUtf8(copy.what()), QStringLiteral("ApiException(x, Ünïcode)"));
}

// QTEST_GUILESS_MAIN builds a QCoreApplication, so no display is needed; the moc include supplies
// the meta-object the private slots rely on.
QTEST_GUILESS_MAIN(ApiExceptionTest)
#include "tst_apiexception.moc"
