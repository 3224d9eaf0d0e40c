#pragma once

#include <QCoro/QCoroQmlTask>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <coroutine>
#include <functional>
#include <memory>

namespace tuvek {

// The app's one router ("appRouter"). It owns the navigation stack; the root window's StackView
// mirrors it. Every path names a screen: a QML type of the module, shown when the module has a file
// of that name under features/, else a scaffolding page naming the route.
class AppRouter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int depth READ depth NOTIFY stackChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY stackChanged)
    Q_PROPERTY(QString location READ location NOTIFY stackChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY navigationFailed)
public:
    // What a route hands its screen besides nothing.
    enum class Argument { None, MessageExtra, PathParameter };

    struct Route {
        QString pattern;   // e.g. "/results/:sessionId"
        QString screen;    // QML type name, e.g. "ResultDetailScreen"
        Argument argument = Argument::None;
    };

    struct Match {
        int route = -1; // index into routes(), -1 when no route matches
        QString screen;
        QVariantMap parameters; // path parameters by name
        bool isValid() const { return route >= 0; }
    };

    struct Entry {
        quint64 id = 0;
        QString path;
        QString screen;
        QUrl source;            // the QML file shown for this entry
        bool scaffold = false;  // true while the screen's file does not exist yet
        QVariantMap properties; // initial properties handed to the screen
    };

    enum Operation { Go, Push, Pop, ReplaceTop };
    Q_ENUM(Operation)

    // Finds the QML file of a screen; an empty URL means "not built yet".
    using ScreenLocator = std::function<QUrl(const QString &screen)>;

    // Not default-constructible on purpose: QML then takes the process-wide instance from create().
    explicit AppRouter(ScreenLocator locator, QObject *parent = nullptr);
    ~AppRouter() override;

    static AppRouter &instance();
    static AppRouter *create(QQmlEngine *, QJSEngine *);

    static const QList<Route> &routes();
    static constexpr const char *initialLocation = "/splash";
    // Matches a path against the route table. "/" stands for the initial location; a trailing slash
    // is ignored; path parameters are percent-decoded.
    static Match match(const QString &path);
    // The scaffolding page shown for routes whose screen is not built yet.
    static QUrl scaffoldSource();
    // Looks for "<screen>.qml" among the module's feature files.
    static QUrl locateScreen(const QString &screen);

    // Replaces the whole stack with the screen of `path`; open dialogs are closed. Returns false, and
    // changes nothing, for a path no route matches.
    Q_INVOKABLE bool go(const QString &path, const QVariant &extra = {});
    // Stacks the screen of `path`; the task completes with the result handed to pop() when that
    // screen closes, or with no value when it leaves the stack otherwise (go, unknown path).
    QCoro::Task<QVariant> push(const QString &path, const QVariant &extra = {});
    Q_INVOKABLE QCoro::QmlTask pushFromQml(const QString &path, const QVariant &extra = {});
    // Replaces the top screen. A push waiting on the replaced screen now waits on its replacement.
    Q_INVOKABLE bool pushReplacement(const QString &path, const QVariant &extra = {});
    // Closes the top screen with `result`. The first screen of the stack is never closed.
    Q_INVOKABLE bool pop(const QVariant &result = {});

    // Closes every open popup (dialogs, sheets, menus) under the attached root window.
    Q_INVOKABLE void closeDialogs();
    // The root window, where closeDialogs() finds the popups (attached by setUpRoot()).
    void attachRoot(QObject *root);

    int depth() const { return int(m_stack.size()); }
    bool canGoBack() const { return m_stack.size() > 1; }
    QString location() const;
    QString lastError() const { return m_lastError; }
    const QList<Entry> &stack() const { return m_stack; }
    // The entry at `index` (0 = bottom) as {id, path, screen, source, scaffold, properties}.
    Q_INVOKABLE QVariantMap entryAt(int index) const;
    Q_INVOKABLE QVariantMap topEntry() const { return entryAt(depth() - 1); }

    // Closes every popup found under `root`; returns how many were open.
    static int closePopupsUnder(QObject *root);

signals:
    void stackChanged(tuvek::AppRouter::Operation operation);
    void navigationFailed(const QString &path, const QString &message);

private:
    struct Closing;
    struct CloseAwaiter;
    static QCoro::Task<QVariant> waitForClose(std::shared_ptr<Closing> closing);

    bool makeEntry(const QString &path, const QVariant &extra, Entry &entry);
    void finish(const std::shared_ptr<Closing> &closing, const QVariant &result);
    void failWith(const QString &path, const QString &message);

    ScreenLocator m_locator;
    QList<Entry> m_stack;
    QList<std::shared_ptr<Closing>> m_closings; // parallel to m_stack
    quint64 m_nextId = 1;
    QString m_lastError;
    QPointer<QObject> m_root;
};

// The process-wide router.
inline AppRouter &appRouter()
{
    return AppRouter::instance();
}

} // namespace tuvek
