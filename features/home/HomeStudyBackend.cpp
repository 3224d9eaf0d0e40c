#include "features/home/HomeStudyBackend.h"

#include "features/drill/DrillBackend.h"
#include "providers/accounts/AuthNotifier.h"
#include "providers/practice/CatalogProvider.h"
#include "providers/practice/DrillHolder.h"
#include "providers/results/PastResultsQuery.h"
#include "shell/AppNotices.h"
#include "shell/AppRouter.h"

#include <QPointer>

#include <QCoroSignal>

namespace tuvek {

using namespace Qt::StringLiterals;

HomeStudyBackend::HomeStudyBackend(QObject *parent)
    : QObject(parent)
    , m_starter(PracticeSession(), [this] { return m_active; }, PracticeStarter::WhileOffering::Idle, this)
{
    connect(&m_starter, &PracticeStarter::startingChanged, this, &HomeStudyBackend::startingChanged);
    DrillHolder *drill = DrillHolder::instance();
    connect(drill, &DrillHolder::changed, this, &HomeStudyBackend::drillChanged);
    connect(AuthNotifier::instance(), &AuthNotifier::stateChanged, this, &HomeStudyBackend::drillChanged);
    drill->load();

    PastResultsQuery *history = PastResultsQuery::forList();
    connect(history, &PastResultsQuery::changed, this, [this] {
        loadHistory(); // dropped (a session finished, another sign-in): fetch again
        readHistory();
    });
    loadHistory();
    readHistory();
}

int HomeStudyBackend::drillLeft() const
{
    return DrillHolder::instance()->remainingFor(DrillBackend::currentOwner());
}

QString HomeStudyBackend::drillText() const
{
    const int left = drillLeft();
    return left == 1 ? u"Drill: 1 question left"_s : u"Drill: %1 questions left"_s.arg(left);
}

void HomeStudyBackend::loadHistory()
{
    // Never without a sign-in: the list belongs to the candidate signed in.
    PastResultsQuery *history = PastResultsQuery::forList();
    if (history->state() == PastResultsQuery::State::Idle && AuthNotifier::instance()->state().user())
        history->load();
}

void HomeStudyBackend::readHistory()
{
    PastResultsQuery *history = PastResultsQuery::forList();
    std::optional<WeakestSubject> weak;
    if (history->state() == PastResultsQuery::State::Data)
        weak = WeakestSubject::of(history->data());
    else if (history->state() == PastResultsQuery::State::Loading)
        weak = m_weak; // keep what is shown until the new list arrives
    if (weak != m_weak) {
        m_weak = weak;
        Q_EMIT weakChanged();
    }
}

void HomeStudyBackend::openDrill()
{
    appRouter().push(u"/practice/drill"_s);
}

void HomeStudyBackend::practiseWeakSubject()
{
    if (m_weak && !m_starter.starting())
        _practise(m_weak->subject);
}

QCoro::Task<> HomeStudyBackend::_practise(QString subject)
{
    QPointer<HomeStudyBackend> self(this);
    m_starter.setStarting(true);
    CatalogProvider *catalog = CatalogProvider::instance();
    catalog->load();
    while (catalog->loading()) {
        co_await qCoro(catalog, &CatalogProvider::changed);
        if (!self)
            co_return;
    }
    const QList<int> years = catalog->hasData() ? catalog->data()->yearsFor(subject) : QList<int>();
    if (years.isEmpty()) {
        m_starter.setStarting(false);
        AppNotices::instance().show(catalog->hasData() ? u"No past questions are available for %1 yet."_s.arg(subject)
                                                       : u"Could not load the subjects. Check your connection."_s);
        co_return;
    }
    QCoro::Task<PracticeStarter::Outcome> starting =
        m_starter.start(u"untimed"_s, std::nullopt, u"government"_s, subject, years.first());
    const PracticeStarter::Outcome outcome = co_await starting;
    if (!self)
        co_return;
    if (outcome == PracticeStarter::Outcome::Opened || outcome == PracticeStarter::Outcome::Offered)
        Q_EMIT practiceClosed();
    else if (outcome == PracticeStarter::Outcome::Failed)
        AppNotices::instance().show(m_starter.failureText());
}

} // namespace tuvek
