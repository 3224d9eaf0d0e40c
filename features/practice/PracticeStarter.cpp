/*
 * Runs one practice start as a coroutine. It raises `starting`, asks the session to start, and
 * then, depending on the page's visibility and the result, pushes the practice route, offers to
 * resume the session the server reports as active, or returns Failed. Its Qt parent must be the
 * page's backend, whose own parent item is where the resume offer appears. Because the starter may
 * be destroyed while suspended, a QPointer is checked after each await before any member is used.
 */
#include "features/practice/PracticeStarter.h"

#include "shell/AppRouter.h"

#include <QPointer>
#include <QQuickItem>

namespace tuvek {

using namespace Qt::StringLiterals;

PracticeStarter::PracticeStarter(PracticeSession session, std::function<bool()> shown, WhileOffering whileOffering,
                                 QObject *backend)
    : QObject(backend)
    , m_session(session)
    , m_shown(std::move(shown))
    , m_whileOffering(whileOffering)
{
}

// startingChanged fires only on a real change, so repeated calls cost nothing.
void PracticeStarter::setStarting(bool starting)
{
    if (starting == m_starting)
        return;
    m_starting = starting;
    Q_EMIT startingChanged();
}

QString PracticeStarter::failureText() const
{
    // The engine's error text is used when there is one, and a generic sentence otherwise.
    return m_session.state().error().value_or(u"Could not start."_s);
}

QCoro::Task<PracticeStarter::Outcome> PracticeStarter::start(QString mode, std::optional<qint64> practiceSetId,
                                                            QString source, QString subject,
                                                            std::optional<int> year)
{
    QPointer<PracticeStarter> self(this);
    setStarting(true);
    const bool started = co_await m_session.startPractice(mode, practiceSetId, source, subject, year);
    if (!self)
        co_return Outcome::Dropped;
    // The page was left while the request ran. Nothing is opened, but `starting` is cleared so a
    // returning page is not stuck.
    if (!m_shown()) {
        setStarting(false);
        co_return Outcome::Dropped;
    }
    if (started) {
        // `starting` is cleared before the push, because the push is awaited until the practice
        // screen closes again.
        setStarting(false);
        co_await appRouter().push(u"/practice"_s);
        co_return self ? Outcome::Opened : Outcome::Dropped;
    }
    if (m_session.state().errorCode() == u"active_session"_s) {
        // With Idle, the page becomes usable while the offer is open. With Starting, `starting`
        // holds until the offer closes.
        if (m_whileOffering == WhileOffering::Idle)
            setStarting(false);
        // The wrapper checks `self` first, so the offer's check never calls into a destroyed
        // starter.
        std::function<bool()> shown = [self] { return self && self->m_shown(); };
        QObject *backend = parent();
        // The anchor is the backend's parent item. It is null when there is no backend or that
        // parent is not a QQuickItem.
        QCoro::Task<bool> asking =
            m_session.offerResume(qobject_cast<QQuickItem *>(backend ? backend->parent() : nullptr), std::move(shown));
        co_await asking;
        if (!self)
            co_return Outcome::Dropped;
        setStarting(false);
        co_return Outcome::Offered;
    }
    setStarting(false);
    co_return Outcome::Failed;
}

} // namespace tuvek
