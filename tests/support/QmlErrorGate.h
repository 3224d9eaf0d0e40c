#pragma once

// The QML error gate of the screen tests: while a test program runs, every QML runtime error its windows
// report (a TypeError or ReferenceError in a handler, "is not a function", "Cannot read property", a
// binding loop, a type that cannot be resolved, a screen that cannot be built) fails the test function
// that is running, with the message. Programs that load QML start with TUVEK_QML_TEST_MAIN (below)
// instead of QTEST_MAIN; the build refuses a test linking the screens' support that does not.

#include <QGuiApplication>
#include <QRegularExpression>
#include <QString>
#include <QTest>

class QObject;

namespace tuvek::test {

// True when `message` is one of the QML errors the gate fails on.
bool isQmlError(const QString &message);
// The running test provokes one QML error matching `pattern` on purpose: it is let through once (and,
// as with QTest::ignoreMessage, the test fails when it never comes).
void expectQmlError(QtMsgType type, const QRegularExpression &pattern);
// QTest::qExec with the gate installed over QtTest's own message handler for the whole run.
int execWithQmlErrorGate(QObject *testObject, int argc, char **argv);

} // namespace tuvek::test

#define TUVEK_QML_TEST_MAIN(TestObject)                                                                      \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        QGuiApplication app(argc, argv);                                                                     \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return tuvek::test::execWithQmlErrorGate(&tc, argc, argv);                                           \
    }
