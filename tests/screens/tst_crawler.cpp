// Every control of every tour state pressed once, as a candidate presses it: for each state, each visible,
// enabled control that can be activated (buttons, tiles, rows, switches, choices, drop-downs) is clicked
// with the mouse in the window, on a freshly opened state, and must cause something the candidate can
// see: another screen, a dialog or sheet opening or closing, a notice, or a property of the screen
// changing. A control that does nothing fails, unless it is listed below with the reason. QML errors fail
// through the test programs' error gate.
#include "TourFixtures.h"

#include "providers/accounts/AuthNotifier.h"
#include "shell/AppNotices.h"
#include "shell/AppRouter.h"
#include "support/Await.h"
#include "support/Controls.h"
#include "support/ScreenQuery.h"
#include "support/TestServer.h"
#include "support/WindowInput.h"

#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QHash>
#include <QMetaMethod>
#include <QUrl>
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
    {"documents_downloading", "DocumentRow \"document_Past Questions (2019) Mathematics.pdf\" "
     "(Past Questions (2019) Mathematics.pdf) in \"DocumentListScreen\"",
     "its download runs already: the row shows its progress and a cancel button"},
    {"marketer_portal_register_error", "AppFilledButton \"registerButton\" (Register as marketer) in "
     "\"MarketerPortalScreen\"", "the form's mistakes are shown already; checked again, they are the same"},
    {"marketer_link_copied", "AppOutlinedButton \"copyLinkButton\" (Copy link) in \"referralCard\"",
     "the link is copied already and the card says so"},
};

// The choice made already (a checked radio button or tab: an option given, a size chosen, the tab shown)
// changes nothing when pressed again.
bool isCurrentChoice(const QQuickItem *item)
{
    const QMetaObject *mo = item->metaObject();
    return item->property("checked").toBool()
        && (inheritsClass(mo, "QQuickRadioButton") || inheritsClass(mo, "QQuickTabButton"));
}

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

class ChangeWatch;

// Listens to one object for the watch: knowing its sender alone keeps each change cheap to trace back
// (Qt finds the sender of a call by walking the receiver's connections).
class ChangeProbe : public QObject
{
    Q_OBJECT
public:
    ChangeProbe(ChangeWatch *watch, QString key, bool partOfPressed, bool isPressed)
        : m_watch(watch), m_key(std::move(key)), m_partOfPressed(partOfPressed), m_isPressed(isPressed)
    {
    }
public Q_SLOTS:
    void fired();

private:
    ChangeWatch *m_watch;
    QString m_key;
    bool m_partOfPressed;
    bool m_isPressed;
};

// Notes every notify signal of every object on the window, by where the object sits in the tree (so that
// a freshly built screen gives the same keys).
class ChangeWatch
{
public:
    ~ChangeWatch() { stop(); }
    void watch(QQuickWindow *window, QQuickItem *pressed)
    {
        m_pressed = pressed;
        m_fired.clear();
        // Keys are taken now: an object may report a change while it is being destroyed, when its place
        // in the tree can no longer be walked.
        gather(window->contentItem(), QString());
    }
    void stop()
    {
        qDeleteAll(m_probes);
        m_probes.clear();
        m_seen.clear();
    }
    // What fired, as "path.signal", leaving out the pressed control's own looks.
    QSet<QString> changes() const { return m_fired; }
    void note(const QString &change) { m_fired.insert(change); }

private:
    // Every object under `o`, each with a key built on the way down (class and name, or place among the
    // unnamed siblings of its class), the same for the same tree.
    void gather(QObject *o, const QString &path)
    {
        if (m_seen.contains(o))
            return;
        m_seen.insert(o);
        auto *item = qobject_cast<QQuickItem *>(o);
        auto *probe = new ChangeProbe(this, path, item && m_pressed && m_pressed->isAncestorOf(item), o == m_pressed);
        m_probes.append(probe);
        const QMetaMethod slot = probe->metaObject()->method(probe->metaObject()->indexOfSlot("fired()"));
        const QMetaObject *mo = o->metaObject();
        for (int i = 0; i < mo->propertyCount(); ++i) {
            const QMetaProperty p = mo->property(i);
            if (p.hasNotifySignal() && !isInputEcho(p.notifySignal().name()))
                QObject::connect(o, p.notifySignal(), probe, slot, Qt::UniqueConnection);
        }
        // An item is reached through its visual parent, anything else through its owner.
        QList<QObject *> children;
        for (QObject *child : o->children()) {
            auto *childItem = qobject_cast<QQuickItem *>(child);
            if (!childItem || !childItem->parentItem() || childItem->parentItem() == o)
                children.append(child);
        }
        if (item)
            for (QQuickItem *child : item->childItems())
                if (child->parent() != o)
                    children.append(child);
        QHash<QByteArray, int> unnamed;
        for (QObject *child : std::as_const(children)) {
            const QByteArray cls = child->metaObject()->className();
            const QString key = child->objectName().isEmpty()
                ? QString::fromLatin1(cls) + u'#' + QString::number(unnamed[cls]++)
                : QString::fromLatin1(cls) + u'"' + child->objectName() + u'"';
            gather(child, path + u'/' + key);
        }
    }

    QPointer<QQuickItem> m_pressed;
    QList<ChangeProbe *> m_probes;
    QSet<const QObject *> m_seen;
    QSet<QString> m_fired;
};

void ChangeProbe::fired()
{
    QObject *s = sender();
    if (!s || m_partOfPressed)
        return; // the control's own parts redraw as it is pressed
    const QByteArray signal = s->metaObject()->method(senderSignalIndex()).name();
    if (m_isPressed && signal != "checkedChanged" && signal != "textChanged" && signal != "currentIndexChanged")
        return;
    m_watch->note(m_key + u'.' + QString::fromLatin1(signal));
}


// The addresses handed to the system to open (a browser, the phone app): in the tests they land here.
class OutsideOpens : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

OutsideOpens &outsideOpens()
{
    static OutsideOpens opens;
    return opens;
}

// What the candidate sees at the level of the app: the screens, the open popups, the notice and what
// was opened outside the app.
struct Scene {
    QStringList screens;
    QStringList popups;
    QString notice;
    qsizetype opened = 0;
    bool operator==(const Scene &) const = default;
};

Scene sceneOf(QQuickWindow *window)
{
    Scene s;
    s.opened = outsideOpens().opened.size();
    for (int i = 0; i < appRouter().depth(); ++i)
        s.screens << appRouter().entryAt(i).value(QStringLiteral("path")).toString();
    for (QQuickItem *popup : openPopups(window))
        s.popups << objectPath(popup);
    s.notice = AppNotices::instance().showing() ? AppNotices::instance().text() : QString();
    return s;
}

// True while a screen of the window is signing out (a backend's `loggingOut`): its request to the service
// is still on its way, and its answer ends the sign-in whatever screen is open by then.
bool signingOut(QQuickItem *item)
{
    for (QObject *child : item->children())
        if (!qobject_cast<QQuickItem *>(child) && child->property("loggingOut").toBool())
            return true;
    for (QQuickItem *child : item->childItems())
        if (signingOut(child))
            return true;
    return false;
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
        for (const char *scheme : {"http", "https", "tel", "tg", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &outsideOpens(), "open");
        m_window = tour::startTourApp(m_server, m_engine, m_animations);
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    void cleanupTestCase()
    {
        for (const char *scheme : {"http", "https", "tel", "tg", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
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
        qInfo().noquote() << "[Crawler]" << stopName << controls.size() << "controls";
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
        // A stop may take the sign-in of the stops before it; a press may have changed it (Log out).
        const std::optional<User> signedInAs = AuthNotifier::instance()->state().user();
        for (const QString &path : controls) {
            const std::optional<User> now = AuthNotifier::instance()->state().user();
            if (now.has_value() != signedInAs.has_value() || (now && now->isMarketer != signedInAs->isMarketer)) {
                if (signedInAs)
                    await(AuthNotifier::instance()->setUser(*signedInAs));
                else
                    await(AuthNotifier::instance()->clearLocal());
            }
            QVERIFY2(open(stop), qPrintable(path + ": the state did not open again"));

            QQuickItem *item = findControl(m_window, path);
            if (!item) {
                unpressable << path + " (not there on a fresh state)";
                continue;
            }
            const QString control = describeControl(item);
            const bool currentChoice = isCurrentChoice(item);
            bringIntoView(item);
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
            // A sign-out is over when its request has come back: the next fresh state must not be signed
            // out by a request of this one.
            QDeadlineTimer signOutEnds(30000);
            while (signingOut(m_window->contentItem()) && !signOutEnds.hasExpired())
                m_animations.settle(20);
            QVERIFY2(!signingOut(m_window->contentItem()), qPrintable(control + ": the sign-out never ended"));
            watch.stop();
            ++m_pressed;
            const Scene after = sceneOf(m_window);
            if (!(after == before))
                continue;
            const QSet<QString> changed = watch.changes() - noise;
            if (!changed.isEmpty())
                continue;
            bool quiet = currentChoice;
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
