// Every control of every tour state pressed once, as a candidate presses it: for each state, each visible,
// enabled control that can be activated (buttons, tiles, rows, switches, choices, drop-downs) is clicked
// with the mouse in the window, on a freshly opened state, and must cause something the candidate can
// see: another screen, a dialog or sheet opening or closing, a notice, or a property of the screen
// changing. A control that does nothing fails, unless it is listed below with the reason. QML errors fail
// through the test programs' error gate.
#include "TourFixtures.h"

#include "shell/AppNotices.h"
#include "shell/AppRouter.h"
#include "support/Controls.h"
#include "support/ScreenQuery.h"
#include "support/TestServer.h"
#include "support/WindowInput.h"

#include <QMetaMethod>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>

#include <memory>
#include "support/QmlErrorGate.h"

using namespace tuvek;
using namespace tuvek::test;

namespace {

// Controls that rightly show nothing when pressed in the tour's states, with the reason.
struct Quiet {
    const char *stop;    // the tour stop's picture name
    const char *control; // its description (describeControl)
    const char *reason;
};
const Quiet kQuiet[] = {
    {"", "", ""},
};

// Changes that are the pointer's or the focus's, not an effect of the press.
bool isInputEcho(const QByteArray &signal)
{
    static const QSet<QByteArray> echoes{
        "hoveredChanged", "pressedChanged", "downChanged", "containsMouseChanged", "containsPressChanged",
        "pressedButtonsChanged", "mouseXChanged", "mouseYChanged", "pressXChanged", "pressYChanged",
        "activeFocusChanged", "focusChanged", "visualFocusChanged", "activeFocusItemChanged",
        "focusReasonChanged", "pointChanged", "pressAndHold", "pressed", "released", "canceled",
        "doubleClicked", "clicked", "toggled", "entered", "exited", "positionChanged", "pressedKeysChanged",
        "tapped", "singleTapped", "activeChanged", "grabChanged", "centroidChanged", "timeHeldChanged",
        "tapCountChanged", "hoverEnabledChanged", "cursorShapeChanged", "highlightedChanged",
        "activeFocusOnTabChanged", "destroyed", "objectNameChanged",
    };
    return echoes.contains(signal);
}

// Notes every notify signal of every object on the window, by where the object sits in the tree (so that
// a freshly built screen gives the same keys).
class ChangeWatch : public QObject
{
    Q_OBJECT
public:
    void watch(QQuickWindow *window, QQuickItem *pressed)
    {
        m_pressed = pressed;
        m_fired.clear();
        QList<QObject *> all;
        gather(window->contentItem(), all);
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("fired()"));
        for (QObject *o : std::as_const(all)) {
            const QMetaObject *mo = o->metaObject();
            for (int i = 0; i < mo->propertyCount(); ++i) {
                const QMetaProperty p = mo->property(i);
                if (p.hasNotifySignal() && !isInputEcho(p.notifySignal().name()))
                    connect(o, p.notifySignal(), this, slot, Qt::UniqueConnection);
            }
        }
        for (QObject *o : std::as_const(all))
            m_watched.append(o);
    }
    void stop()
    {
        for (QObject *o : std::as_const(m_watched))
            if (o)
                disconnect(o, nullptr, this, nullptr);
        m_watched.clear();
    }
    // What fired, as "path.signal", leaving out the pressed control's own looks.
    QSet<QString> changes() const { return m_fired; }

public Q_SLOTS:
    void fired()
    {
        QObject *s = sender();
        if (!s)
            return;
        const QByteArray signal = s->metaObject()->method(senderSignalIndex()).name();
        if (auto *item = qobject_cast<QQuickItem *>(s); item && m_pressed && m_pressed->isAncestorOf(item))
            return; // the control's own parts redraw as it is pressed
        if (s == m_pressed && signal != "checkedChanged" && signal != "textChanged" && signal != "currentIndexChanged")
            return;
        m_fired.insert(objectPath(s) + u'.' + QString::fromLatin1(signal));
    }

private:
    static void gather(QObject *o, QList<QObject *> &out)
    {
        out.append(o);
        for (QObject *child : o->children())
            gather(child, out);
        if (auto *item = qobject_cast<QQuickItem *>(o))
            for (QQuickItem *child : item->childItems())
                if (child->parent() != o)
                    gather(child, out);
    }

    QPointer<QQuickItem> m_pressed;
    QList<QPointer<QObject>> m_watched;
    QSet<QString> m_fired;
};

// What the candidate sees at the level of the app: the screens, the open popups and the notice.
struct Scene {
    QStringList screens;
    QStringList popups;
    QString notice;
    bool operator==(const Scene &) const = default;
};

Scene sceneOf(QQuickWindow *window)
{
    Scene s;
    for (int i = 0; i < appRouter().depth(); ++i)
        s.screens << appRouter().entryAt(i).value(QStringLiteral("path")).toString();
    for (QQuickItem *popup : openPopups(window))
        s.popups << objectPath(popup);
    s.notice = AppNotices::instance().showing() ? AppNotices::instance().text() : QString();
    return s;
}

} // namespace

class TestCrawler : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    tour::SteppedAnimationDriver m_animations;
    int m_pressed = 0;

    bool open(const tour::TourStop &stop)
    {
        AppNotices::instance().hide();
        tour::TourContext context{*m_server, *m_engine, m_window};
        if (!tour::openStop(stop, context, m_animations))
            return false;
        m_window->requestActivate();
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_window = tour::startTourApp(m_server, m_engine, m_animations);
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    void cleanupTestCase()
    {
        qInfo().noquote() << "[Crawler]" << m_pressed << "controls pressed";
    }

    void pressEveryControl_data()
    {
        QTest::addColumn<int>("index");
        const auto stops = tour::tourStops();
        for (int i = 0; i < stops.size(); ++i) {
            const auto &stop = stops.at(i);
            const QString name = stop.file.isEmpty() ? tour::fileNameFor(stop.path) : stop.file;
            QTest::newRow(qPrintable(name)) << i;
        }
    }
    void pressEveryControl()
    {
        QFETCH(int, index);
        const tour::TourStop stop = tour::tourStops().at(index);
        const QString stopName = QString::fromLatin1(QTest::currentDataTag());
        QVERIFY2(open(stop), qPrintable(appRouter().location()));
        QStringList controls;
        for (QQuickItem *item : pressableControls(m_window))
            controls << objectPath(item);
        if (controls.isEmpty())
            return;

        // What changes by itself in this state (clocks, spinners, replies still arriving).
        ChangeWatch idle;
        idle.watch(m_window, nullptr);
        m_animations.settle(1200);
        idle.stop();
        const QSet<QString> noise = idle.changes();

        QStringList dead;
        QStringList unpressable;
        for (const QString &path : controls) {
            QVERIFY2(open(stop), qPrintable(path + ": the state did not open again"));
            QQuickItem *item = findControl(m_window, path);
            if (!item) {
                unpressable << path + " (not there on a fresh state)";
                continue;
            }
            const QString control = describeControl(item);
            scrollIntoView(item);
            m_animations.settle(0);
            const QRectF shown = shownRect(item);
            if (shown.width() < 1 || shown.height() < 1) {
                unpressable << control + " (cannot be brought into view)";
                continue;
            }
            // The pointer arrives first, so that hovering is not taken for the press's effect.
            QTest::mouseMove(m_window, shown.center().toPoint());
            m_animations.settle(0);
            const Scene before = sceneOf(m_window);
            ChangeWatch watch;
            watch.watch(m_window, item);
            QTest::mouseClick(m_window, Qt::LeftButton, {}, shown.center().toPoint());
            m_animations.settle(250);
            watch.stop();
            ++m_pressed;
            const Scene after = sceneOf(m_window);
            if (!(after == before))
                continue;
            const QSet<QString> changed = watch.changes() - noise;
            if (!changed.isEmpty())
                continue;
            bool quiet = false;
            for (const Quiet &q : kQuiet)
                quiet = quiet || (stopName == QLatin1String(q.stop) && control == QLatin1String(q.control));
            if (!quiet)
                dead << control;
        }
        QVERIFY2(unpressable.isEmpty(), qPrintable("cannot be pressed: " + unpressable.join(", ")));
        QVERIFY2(dead.isEmpty(), qPrintable("pressing changes nothing: " + dead.join(", ")));
    }
};

TUVEK_QML_TEST_MAIN(TestCrawler)
#include "tst_crawler.moc"
