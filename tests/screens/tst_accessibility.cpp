// Every screen the tour shows, walked as a screen reader and a keyboard user meet it: each interactive
// element (button, field, check box, anything that takes the focus) has an accessible name, and Tab and
// Shift+Tab reach every enabled control of the screen, or of the dialog over it, every control the
// crawler presses among them (tst_crawler), without getting stuck; each control Tab reaches is scrolled
// into view and shows its focus ring. The screens are opened exactly as the tour opens them
// (tests/shell/TourFixtures and tour/*Tour.cpp).
#include "TourFixtures.h"

#include "core/AppSettings.h"
#include "services/NotificationService.h"
#include "shell/AppRouter.h"
#include "shell/AppStartup.h"
#include "support/Controls.h"
#include "support/ScreenQuery.h"
#include "support/WindowInput.h"
#include "support/TestServer.h"

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>

#include <memory>
#include "support/QmlErrorGate.h"

using namespace tuvek;

namespace {

using test::accessibleAttached;
using test::inheritsClass;

// Something a screen reader user must be able to identify: a button of any kind, an editable text, or
// anything else the keyboard focus can reach.
bool isInteractive(QQuickItem *item)
{
    const QMetaObject *mo = item->metaObject();
    if (inheritsClass(mo, "QQuickScrollBar") || inheritsClass(mo, "QQuickScrollIndicator"))
        return false;
    if (inheritsClass(mo, "QQuickAbstractButton"))
        return true;
    if (inheritsClass(mo, "QQuickTextInput") || inheritsClass(mo, "QQuickTextEdit"))
        return !item->property("readOnly").toBool();
    return item->activeFocusOnTab();
}

// The name a screen reader gets: the explicit Accessible.name, else a button's text.
QString accessibleName(QQuickItem *item)
{
    if (QObject *a = accessibleAttached(item)) {
        const QString name = a->property("name").toString();
        if (!name.trimmed().isEmpty())
            return name;
    }
    if (inheritsClass(item->metaObject(), "QQuickAbstractButton"))
        return item->property("text").toString().trimmed();
    return {};
}

// Whether the keyboard user sees where the focus is on `item`: a text field's own outline, else the
// focus ring drawn in its background.
bool showsFocus(QQuickItem *item)
{
    if (inheritsClass(item->metaObject(), "QQuickTextInput") || inheritsClass(item->metaObject(), "QQuickTextEdit"))
        return true;
    const QList<QQuickItem *> all = item->findChildren<QQuickItem *>();
    for (QQuickItem *child : all)
        if (QByteArray(child->metaObject()->className()).startsWith("FocusRing") && child->isVisible())
            return true;
    return false;
}

// Whether `item` is in view: wholly, or as far as its scrolling area can show it when it is larger.
bool inView(QQuickItem *item)
{
    const QRectF whole = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QRectF shown = test::shownRect(item);
    if (shown.width() >= whole.width() - 1 && shown.height() >= whole.height() - 1)
        return true;
    for (QQuickItem *p = item->parentItem(); p; p = p->parentItem())
        if (inheritsClass(p->metaObject(), "QQuickFlickable"))
            return whole.height() > p->height() && shown.height() >= p->height() - 16 && shown.width() > 0;
    return false;
}

bool ignored(QQuickItem *item)
{
    QObject *a = accessibleAttached(item);
    return a && a->property("ignored").toBool();
}

QString describe(QQuickItem *item)
{
    QString d = QString::fromLatin1(item->metaObject()->className());
    if (!item->objectName().isEmpty())
        d += " \"" + item->objectName() + "\"";
    for (QQuickItem *p = item->parentItem(); p; p = p->parentItem())
        if (!p->objectName().isEmpty()) {
            d += " in \"" + p->objectName() + "\"";
            break;
        }
    return d;
}

// Visible items under `root` (hidden and fully transparent subtrees are skipped).
void collect(QQuickItem *root, QList<QQuickItem *> &out)
{
    if (!root->isVisible() || root->opacity() <= 0)
        return;
    out.append(root);
    for (QQuickItem *child : root->childItems())
        collect(child, out);
}

// Where the keyboard is expected to work: the top open popup, else the current screen.
QQuickItem *keyboardScope(QQuickWindow *window)
{
    QQuickItem *scope = nullptr;
    QList<QQuickItem *> all;
    collect(window->contentItem(), all);
    for (QQuickItem *item : all)
        if (inheritsClass(item->metaObject(), "QQuickPopupItem"))
            scope = item; // later ones are on top
    return scope ? scope : test::currentScreen(window);
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    tour::SteppedAnimationDriver m_animations;

    QList<QQuickItem *> tabStops(QQuickItem *scope)
    {
        QList<QQuickItem *> items, stops;
        collect(scope, items);
        for (QQuickItem *item : items)
            if (item->activeFocusOnTab() && item->isEnabled())
                stops.append(item);
        return stops;
    }

    // Presses `key` until every stop was visited or twice the number of stops; returns the visited items.
    // Each stop reached must be in view and show that it has the focus (`unseen` lists those that do not).
    QSet<QQuickItem *> walk(Qt::Key key, const QList<QQuickItem *> &stops, QQuickItem *scope, QString &problem,
                            QStringList &unseen)
    {
        QSet<QQuickItem *> visited;
        QQuickItem *last = m_window->activeFocusItem();
        const QSet<QQuickItem *> wanted(stops.begin(), stops.end());
        for (int i = 0; i < 2 * stops.size() + 2 && visited.size() < wanted.size(); ++i) {
            QTest::keyClick(m_window, key);
            QCoreApplication::processEvents();
            // On a busy machine what the key set off may land a moment later.
            QTest::qWaitFor([&] { return m_window->activeFocusItem() != last; }, 300);
            QQuickItem *now = m_window->activeFocusItem();
            if (!now) {
                problem = "the focus was lost";
                return visited;
            }
            if (now == last && stops.size() > 1) {
                problem = "the focus is stuck on " + describe(now);
                return visited;
            }
            if (scope != test::currentScreen(m_window) && !scope->isAncestorOf(now) && now != scope) {
                problem = "the focus left the dialog for " + describe(now);
                return visited;
            }
            // A focus scope passes the focus to one of its children; count the item that has it.
            for (QQuickItem *p = now; p; p = p->parentItem())
                if (wanted.contains(p)) {
                    if (!visited.contains(p)) {
                        const QPointer<QQuickItem> alive(p);
                        m_animations.settle(0);
                        if (!alive)  // the screen took it away meanwhile (a notice that timed out)
                            break;
                        if (!inView(p))
                            unseen << describe(p) + " is not scrolled into view";
                        else if (!showsFocus(p))
                            unseen << describe(p) + " shows no focus ring";
                    }
                    visited.insert(p);
                    break;
                }
            last = now;
        }
        return visited;
    }

private slots:
    void initTestCase()
    {
        m_window = tour::startTourApp(m_server, m_engine, m_animations);
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void screen_data()
    {
        QTest::addColumn<int>("index");
        const auto stops = tour::tourStops();
        for (int i = 0; i < stops.size(); ++i) {
            const auto &stop = stops.at(i);
            QTest::newRow(qPrintable(stop.file.isEmpty() ? stop.path : stop.file)) << i;
        }
    }
    void screen()
    {
        QFETCH(int, index);
        const tour::TourStop stop = tour::tourStops().at(index);
        tour::TourContext context{*m_server, *m_engine, m_window};
        QVERIFY2(tour::openStop(stop, context, m_animations), qPrintable(appRouter().location()));

        // Names: everything interactive that is shown, on the screen and in open dialogs.
        QList<QQuickItem *> items;
        collect(m_window->contentItem(), items);
        QStringList unnamed;
        for (QQuickItem *item : items)
            if (isInteractive(item) && !ignored(item) && accessibleName(item).isEmpty())
                unnamed << describe(item);
        QVERIFY2(unnamed.isEmpty(), qPrintable("without an accessible name: " + unnamed.join(", ")));

        // Keyboard: Tab and then Shift+Tab reach every enabled control of the screen or the dialog.
        QQuickItem *scope = keyboardScope(m_window);
        QVERIFY(scope);
        QList<QQuickItem *> stops = tabStops(scope);
        // Over a screen, the notice bar's action (beneath the screen, outside it) is in the same Tab chain.
        if (scope == test::currentScreen(m_window))
            if (auto *notice = qobject_cast<QQuickItem *>(test::findInWindow(m_window, QStringLiteral("notice")));
                notice && notice->isVisible())
                stops += tabStops(notice);
        qInfo().noquote() << "[A11y]" << QTest::currentDataTag() << stops.size() << "tab stops," << items.size() << "items";
        if (stops.isEmpty())
            return;
        // Every control the crawler presses is a Tab stop.
        QStringList pressableOnly;
        for (QQuickItem *control : test::pressableControls(m_window))
            if (!stops.contains(control))
                pressableOnly << describe(control) + " (" + accessibleName(control) + ")";
        QVERIFY2(pressableOnly.isEmpty(), qPrintable("can be pressed but Tab never reaches it: " + pressableOnly.join(", ")));
        // A control may leave the screen during the walk (a notice that times out).
        QList<QPointer<QQuickItem>> alive(stops.begin(), stops.end());
        for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            QString problem;
            QStringList unseen;
            const QSet<QQuickItem *> visited = walk(key, stops, scope, problem, unseen);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(", ")));
            QStringList skipped;
            for (qsizetype i = 0; i < stops.size(); ++i)
                if (QQuickItem *item = stops.at(i); alive.at(i) && !visited.contains(item))
                    skipped << describe(item) + " (" + accessibleName(item) + ")";
            QVERIFY2(skipped.isEmpty(), qPrintable((key == Qt::Key_Tab ? QString("Tab") : QString("Shift+Tab"))
                                                   + " never reaches: " + skipped.join(", ")));
        }
    }

    // A dialog takes the focus when it opens and gives it back to the control that opened it.
    void dialogsReturnTheFocus()
    {
        appRouter().go("/info");
        m_animations.settle(100);
        auto *opener = qobject_cast<QQuickItem *>(test::findOnCurrentScreen(m_window, "displaySettingsButton"));
        QVERIFY(opener);
        opener->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(m_window, Qt::Key_Space);
        m_animations.settle(0);
        auto *dialog = test::findOnCurrentScreen(m_window, "displaySettingsDialog");
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        auto *content = dialog->property("contentItem").value<QQuickItem *>();
        QVERIFY(content);
        QQuickItem *popupItem = content;
        while (popupItem && !inheritsClass(popupItem->metaObject(), "QQuickPopupItem"))
            popupItem = popupItem->parentItem();
        QVERIFY(popupItem);
        QQuickItem *focused = m_window->activeFocusItem();
        QVERIFY2(focused && (focused == popupItem || popupItem->isAncestorOf(focused)),
                 qPrintable(focused ? describe(focused) : QString("nothing")));
        QTest::keyClick(m_window, Qt::Key_Escape);
        m_animations.settle(0);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QCOMPARE(m_window->activeFocusItem(), opener);
    }
};

TUVEK_QML_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
