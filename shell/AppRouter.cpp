/*
 * Keeps the navigation stack as a list of entries, each built from a route table of path patterns.
 * go, push, pushReplacement and pop change the list and emit stackChanged with the operation. A
 * second list runs parallel to the stack and holds each pushed screen's pending result. The bottom
 * entry's slot is null because no push waits on it. When a screen leaves the stack, its pending
 * result is completed and the suspended push coroutine resumes from the event loop.
 */
#include "shell/AppRouter.h"

#include "shell/QmlSingleton.h"

#include <QCoreApplication>
#include <QCoro/QCoroQml>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>

namespace tuvek {

// Each location reached, for runs watched from outside (QT_LOGGING_RULES="tuvek.router.info=true").
Q_LOGGING_CATEGORY(lcRouter, "tuvek.router", QtWarningMsg)

namespace {
// Example: "  /results/42/ " becomes "/results/42"; "" and "/" both become the initial location
// "/splash".
QString normalised(const QString &path)
{
    QString p = path.trimmed();
    if (p.isEmpty() || p == QLatin1String("/"))
        return QString::fromLatin1(AppRouter::initialLocation);
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}
} // namespace

// A pushed screen's pending result: set when the screen leaves the stack, handed to the waiting push.
struct AppRouter::Closing {
    // Set once; finish() ignores any later call, so a result is delivered at most once.
    bool closed = false;
    QVariant result;
    // The coroutine suspended in CloseAwaiter, cleared when it is resumed.
    std::coroutine_handle<> waiter;
};

struct AppRouter::CloseAwaiter {
    std::shared_ptr<Closing> closing;
    // An already-closed Closing completes the await at once, without suspending.
    bool await_ready() const noexcept { return closing->closed; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { closing->waiter = handle; }
    QVariant await_resume() const { return closing->result; }
};

AppRouter::AppRouter(ScreenLocator locator, QObject *parent)
    : QObject(parent), m_locator(locator ? std::move(locator) : ScreenLocator(&AppRouter::locateScreen))
{
    // The stack never starts empty: the splash entry sits at the bottom, with a null closing to
    // keep both lists the same length.
    Entry entry;
    makeEntry(QString::fromLatin1(initialLocation), {}, entry);
    m_stack.append(entry);
    m_closings.append(nullptr);
    connect(this, &AppRouter::stackChanged, this, [this] { qCInfo(lcRouter).noquote() << "route" << location(); });
}

AppRouter::~AppRouter() = default;

AppRouter &AppRouter::instance()
{
    static auto *router = new AppRouter(&AppRouter::locateScreen); // process-wide, never freed
    return *router;
}

AppRouter *AppRouter::create(QQmlEngine *, QJSEngine *)
{
    QCoro::Qml::registerTypes(); // lets QML wait on pushFromQml()
    return sharedWithQml(instance());
}

const QList<AppRouter::Route> &AppRouter::routes()
{
    static const QList<Route> table = {
        {"/splash", "SplashScreen"},
        {"/welcome", "WelcomeScreen"},
        {"/guest-info", "GuestInfoScreen"},
        {"/login", "LoginScreen", Argument::MessageExtra},
        {"/signup", "SignupFormScreen"},
        {"/home", "HomeScreen"},
        {"/practice/setup", "PracticeSetupScreen"},
        {"/practice", "PracticeScreen"},
        {"/practice/results", "ResultsScreen"},
        {"/practice/review", "ReviewScreen"},
        {"/documents", "DocumentListScreen"},
        {"/results", "PastResultsScreen"},
        {"/results/:sessionId", "ResultDetailScreen", Argument::PathParameter},
        {"/marketer", "MarketerScreen"},
        {"/marketer/portal", "MarketerPortalScreen"},
        {"/notifications", "NotificationsScreen"},
        {"/info", "InfoScreen"},
        {"/practice/drill", "DrillScreen"},
    };
    return table;
}

// Compares segment counts first, then each segment in turn; the first route in table order wins.
// Example: "/results/abc%20d" has two segments, skips "/results" (one segment) and matches route
// 12, giving parameters {sessionId: "abc d"}.
AppRouter::Match AppRouter::match(const QString &path)
{
    const QString p = normalised(path);
    Match result;
    // A path that does not start with '/' matches nothing.
    if (!p.startsWith(QLatin1Char('/')))
        return result;
    const QStringList segments = p.mid(1).split(QLatin1Char('/'));
    const QList<Route> &table = routes();
    for (int i = 0; i < table.size(); ++i) {
        const QStringList pattern = table.at(i).pattern.mid(1).split(QLatin1Char('/'));
        if (pattern.size() != segments.size())
            continue;
        QVariantMap parameters;
        bool ok = true;
        for (int s = 0; s < pattern.size() && ok; ++s) {
            const QString &want = pattern.at(s);
            const QString &have = segments.at(s);
            if (want.startsWith(QLatin1Char(':'))) {
                const QString value = QUrl::fromPercentEncoding(have.toUtf8());
                // A parameter segment that decodes to empty, as in "/results//", fails the match.
                ok = !value.isEmpty();
                parameters.insert(want.mid(1), value);
            } else {
                ok = want == have;
            }
        }
        if (ok) {
            result.route = i;
            result.screen = table.at(i).screen;
            result.parameters = parameters;
            return result;
        }
    }
    return result;
}

QUrl AppRouter::scaffoldSource()
{
    return QUrl(QStringLiteral("qrc:/Tuvek/shell/RouteScaffold.qml"));
}

QUrl AppRouter::locateScreen(const QString &screen)
{
    // The module's files are fixed at build time, so one scan serves the whole run.
    static const QHash<QString, QUrl> screens = [] {
        QHash<QString, QUrl> found;
        QDirIterator it(QStringLiteral(":/Tuvek/features"), {QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // Keyed by base name only, so for two files with the same name in different folders
            // the one found last wins.
            found.insert(QFileInfo(file).completeBaseName(), QUrl(QStringLiteral("qrc") + file));
        }
        return found;
    }();
    return screens.value(screen);
}

// Fills `entry` only on success. On failure it records lastError and emits navigationFailed, and
// the caller leaves the stack untouched.
bool AppRouter::makeEntry(const QString &path, const QVariant &extra, Entry &entry)
{
    const Match m = match(path);
    if (!m.isValid()) {
        failWith(path, QStringLiteral("No screen for \"%1\".").arg(path));
        return false;
    }
    const Route &route = routes().at(m.route);
    // Each entry gets a fresh id, even when it repeats a path already on the stack.
    entry.id = m_nextId++;
    entry.path = normalised(path);
    entry.screen = m.screen;
    entry.properties.clear();
    switch (route.argument) {
    case Argument::None:
        break;
    case Argument::MessageExtra:
        // The extra value is an optional text; anything else counts as none.
        if (extra.isValid() && !extra.isNull() && extra.canConvert<QString>())
            entry.properties.insert(QStringLiteral("message"), extra.toString());
        break;
    case Argument::PathParameter:
        entry.properties.insert(m.parameters);
        break;
    }
    entry.source = m_locator(m.screen);
    // An empty URL from the locator marks the entry as scaffolding and shows the scaffold page
    // instead.
    entry.scaffold = entry.source.isEmpty();
    if (entry.scaffold)
        entry.source = scaffoldSource();
    return true;
}

void AppRouter::failWith(const QString &path, const QString &message)
{
    m_lastError = message;
    qWarning().noquote() << "[Router]" << message;
    emit navigationFailed(path, message);
}

// Null closings (the bottom entry) and ones already closed are ignored.
void AppRouter::finish(const std::shared_ptr<Closing> &closing, const QVariant &result)
{
    if (!closing || closing->closed)
        return;
    closing->closed = true;
    closing->result = result;
    if (auto handle = std::exchange(closing->waiter, nullptr)) {
        // Resume from the event loop, so the waiting code never runs inside a navigation call.
        QMetaObject::invokeMethod(
            this, [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
}

bool AppRouter::go(const QString &path, const QVariant &extra)
{
    Entry entry;
    if (!makeEntry(path, extra, entry))
        return false;
    // The new single entry gets a null closing. The old closings are kept aside so their waiters
    // can be woken after the stack has changed.
    const auto closings = std::exchange(m_closings, {nullptr});
    m_stack = {entry};
    emit stackChanged(Go);
    // After the stack changed, so code woken by a closing dialog already sees the new location.
    closeDialogs();
    // Every push still waiting on the discarded stack completes with an empty result.
    for (const auto &c : closings)
        finish(c, {});
    return true;
}

// Holds the shared Closing by value, so it lives until the awaiting code resumes, even after its
// entry has left the stack.
QCoro::Task<QVariant> AppRouter::waitForClose(std::shared_ptr<Closing> closing)
{
    CloseAwaiter awaiter{std::move(closing)}; // named: a temporary awaiter may end before the resume
    co_return co_await awaiter;
}

// The stack changes right away, when push is called, not when the task is awaited. An unknown path
// pre-closes the Closing, so awaiting the task yields an empty value at once.
QCoro::Task<QVariant> AppRouter::push(const QString &path, const QVariant &extra)
{
    auto closing = std::make_shared<Closing>();
    Entry entry;
    if (!makeEntry(path, extra, entry)) {
        closing->closed = true;
    } else {
        m_stack.append(entry);
        m_closings.append(closing);
        emit stackChanged(Push);
    }
    return waitForClose(closing);
}

QCoro::QmlTask AppRouter::pushFromQml(const QString &path, const QVariant &extra)
{
    return push(path, extra);
}

bool AppRouter::pushReplacement(const QString &path, const QVariant &extra)
{
    Entry entry;
    if (!makeEntry(path, extra, entry))
        return false;
    // Only the entry is overwritten; the closing at the same index stays, which is how a waiting
    // push moves to the replacement.
    m_stack.last() = entry;
    emit stackChanged(ReplaceTop);
    return true;
}

bool AppRouter::pop(const QVariant &result)
{
    // With only the bottom entry left, nothing is popped and no result is delivered.
    if (m_stack.size() <= 1)
        return false;
    m_stack.removeLast();
    const auto closing = m_closings.takeLast();
    // The stack change is announced before the result is handed over; the waiter resumes later,
    // from the event loop.
    emit stackChanged(Pop);
    finish(closing, result);
    return true;
}

QString AppRouter::location() const
{
    return m_stack.isEmpty() ? QString() : m_stack.last().path;
}

QVariantMap AppRouter::entryAt(int index) const
{
    // An index out of range gives an empty map rather than failing.
    if (index < 0 || index >= m_stack.size())
        return {};
    const Entry &e = m_stack.at(index);
    return {{QStringLiteral("id"), e.id},
            {QStringLiteral("path"), e.path},
            {QStringLiteral("screen"), e.screen},
            {QStringLiteral("source"), e.source},
            {QStringLiteral("scaffold"), e.scaffold},
            {QStringLiteral("properties"), e.properties}};
}

void AppRouter::attachRoot(QObject *root)
{
    // Held through a QPointer, so closeDialogs() does nothing once the root object is destroyed.
    m_root = root;
}

void AppRouter::closeDialogs()
{
    if (m_root)
        closePopupsUnder(m_root);
}

int AppRouter::closePopupsUnder(QObject *root)
{
    // Popups are QObject children of the item or window that declares or creates them; items pushed
    // into a StackView are reached through the visual tree. Walk both.
    int closed = 0;
    // An object can be reached both as a QObject child and as a visual child; `seen` visits it
    // only once.
    QSet<QObject *> seen;
    QList<QObject *> pending{root};
    while (!pending.isEmpty()) {
        QObject *o = pending.takeLast();
        if (!o || seen.contains(o))
            continue;
        seen.insert(o);
        if (o->inherits("QQuickPopup")) {
            // Only popups that are opened or visible are closed and counted; closed ones are still
            // walked for nested popups.
            if (o->property("opened").toBool() || o->property("visible").toBool()) {
                // Called by name through the meta-object system.
                QMetaObject::invokeMethod(o, "close");
                ++closed;
            }
        }
        pending.append(o->children());
        if (auto *item = qobject_cast<QQuickItem *>(o)) {
            for (QQuickItem *child : item->childItems())
                pending.append(child);
        }
        if (auto *window = qobject_cast<QQuickWindow *>(o))
            pending.append(window->contentItem());
    }
    return closed;
}

} // namespace tuvek
