/*
 * Opens a QML dialog over a screen and lets a coroutine wait for its answer. openDialog builds the
 * component in the screen's engine and calls its `open` method. dialogResult awaits Closed, which
 * hands the coroutine to a ClosedRelay unless the dialog is already gone or hidden, then reads
 * `answer` and deletes the dialog.
 */
#include "widgets/DialogFlow.h"

#include <QDebug>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>

#include <coroutine>

namespace tuvek {

namespace {

// Resumes a waiting coroutine once, from the event loop, when the dialog closes or goes.
class ClosedRelay : public QObject
{
    Q_OBJECT
public:
    ClosedRelay(QObject *dialog, std::coroutine_handle<> waiting)
        : m_waiting(waiting)
    {
        // Connected by name because the dialog's type is only known to QML; if it never emits
        // closed(), destroyed() still resumes the coroutine.
        connect(dialog, SIGNAL(closed()), this, SLOT(fire()));
        connect(dialog, &QObject::destroyed, this, &ClosedRelay::fire);
    }

public Q_SLOTS:
    void fire()
    {
        // Both signals can arrive for one dialog (closed, then its deletion), and only the first
        // may resume.
        if (m_fired)
            return;
        m_fired = true;
        const std::coroutine_handle<> waiting = m_waiting;
        // The handle is copied because this relay is deleted next, and resuming from the event
        // loop lets the dialog finish its emission first.
        QTimer::singleShot(0, qApp, [waiting] { waiting.resume(); });
        deleteLater();
    }

private:
    std::coroutine_handle<> m_waiting;
    bool m_fired = false;
};

struct Closed {
    QPointer<QObject> dialog;
    bool await_ready() const noexcept
    {
        return !dialog || !dialog->property("visible").toBool();
    }
    void await_suspend(std::coroutine_handle<> waiting) { new ClosedRelay(dialog.data(), waiting); }
    void await_resume() const noexcept {}
};

} // namespace

QObject *openDialog(QQuickItem *screen, const QUrl &url, const QVariantMap &properties)
{
    // The screen's own item: a backend declared in a page may hang below the page's content item.
    while (screen && !qmlEngine(screen))
        screen = screen->parentItem();
    QQmlEngine *engine = screen ? qmlEngine(screen) : nullptr;
    if (!engine)
        return nullptr;
    QQmlComponent component(engine, url);
    if (component.isError()) {
        qWarning().noquote() << "[Dialogs]" << component.errorString();
        return nullptr;
    }
    QVariantMap initial = properties;
    initial.insert(QStringLiteral("parent"), QVariant::fromValue(screen));
    QObject *dialog = component.createWithInitialProperties(initial, qmlContext(screen));
    if (!dialog) {
        qWarning().noquote() << "[Dialogs]" << component.errorString();
        return nullptr;
    }
    dialog->setParent(screen);
    QMetaObject::invokeMethod(dialog, "open");
    return dialog;
}

QCoro::Task<QVariant> dialogResult(QObject *dialog)
{
    QPointer<QObject> d(dialog);
    Closed closed{d};
    co_await closed;
    if (!d)
        co_return QVariant();
    // deleteLater keeps the dialog alive until the event loop runs, so reading after it is still
    // valid.
    QVariant result = d->property("answer");
    d->deleteLater();
    if (!result.isValid() || result.isNull())
        co_return QVariant();
    co_return result;
}

} // namespace tuvek

#include "DialogFlow.moc"
