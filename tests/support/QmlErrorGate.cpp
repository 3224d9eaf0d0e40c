/*
 * Installs a message handler on top of QtTest's that turns any warning or error matching a QML
 * error pattern into a failure of the running test, unless that test declared the message with
 * expectQmlError. Expectations are keyed by test function and data row, and the expectation list
 * is guarded by a mutex. The gate only fails tests on the application's main thread, and it always
 * hands the message on to the previous handler.
 */
#include "support/QmlErrorGate.h"

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QThread>

namespace tuvek::test {

namespace {

// Set by execWithQmlErrorGate and read by gate to chain messages on.
QtMessageHandler g_previous = nullptr;
QMutex g_lock;
struct Expected {
    QtMsgType type;
    QRegularExpression pattern;
    QByteArray test; // only while this test function and data row run
};

// Combines the function and the data tag, so rows of a data-driven test keep separate
// expectations.
QByteArray runningTest()
{
    return QByteArray(QTest::currentTestFunction()) + ' ' + QByteArray(QTest::currentDataTag());
}
QList<Expected> g_expected;

const QRegularExpression &errorPattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "TypeError|ReferenceError|is not a function|Cannot read property|Binding loop detected|Polish loop detected"
        "|is not a type|is not installed|is ambiguous|Type \\S+ unavailable|Cannot assign to non-existent"
        "|Non-existent attached object|Unable to assign|Invalid property assignment"
        "|Component is not ready|\\[Router\\] Could not build"));
    return pattern;
}

bool takeExpected(QtMsgType type, const QString &message)
{
    QMutexLocker locker(&g_lock);
    // Removes only the first match, so each expectQmlError lets exactly one message through.
    for (qsizetype i = 0; i < g_expected.size(); ++i) {
        const Expected &e = g_expected.at(i);
        if (e.test == runningTest() && e.type == type && e.pattern.match(message).hasMatch()) {
            g_expected.removeAt(i);
            return true;
        }
    }
    return false;
}

void gate(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Before an application exists, or on other threads, messages are only passed on.
    const bool onTestThread = QCoreApplication::instance()
        && QThread::currentThread() == QCoreApplication::instance()->thread();
    // Debug and info messages never fail a test, even when they match the error pattern.
    if (type != QtDebugMsg && type != QtInfoMsg && onTestThread && isQmlError(message)
        && !takeExpected(type, message)) {
        const QByteArray text = "QML error: " + message.toUtf8();
        QTest::qFail(text.constData(), context.file ? context.file : "qml", context.line);
    }
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

bool isQmlError(const QString &message)
{
    return errorPattern().match(message).hasMatch();
}

void expectQmlError(QtMsgType type, const QRegularExpression &pattern)
{
    {
        QMutexLocker locker(&g_lock);
        const QByteArray test = runningTest();
        // Expectations left over from other tests are dropped. QTest::ignoreMessage below also
        // makes QtTest fail the test if the message never arrives.
        g_expected.removeIf([&test](const Expected &e) { return e.test != test; });
        g_expected.append({type, pattern, test});
    }
    QTest::ignoreMessage(type, pattern);
}

int execWithQmlErrorGate(QObject *testObject, int argc, char **argv)
{
    // qInit starts QtTest's logging (its own message handler); the gate goes on top of it and hands
    // every message on, so QtTest still logs and counts them.
    QTest::qInit(testObject, argc, argv);
    // The gate is installed only after qInit has set up QtTest's handler, and the previous handler
    // is restored before qCleanup.
    g_previous = qInstallMessageHandler(gate);
    const int failures = QTest::qRun();
    qInstallMessageHandler(g_previous);
    QTest::qCleanup();
    return failures;
}

} // namespace tuvek::test
