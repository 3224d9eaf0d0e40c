/*
 * Presents the shared drill held by DrillHolder to the drill screen. Every getter first checks
 * that the drill belongs to the signed-in candidate and returns empty values otherwise. Actions
 * are forwarded to the holder with the same check. The holder's changed signal is re-emitted as
 * this object's changed, after the screen-local "revealed" flag is reset whenever the shown item
 * or round moves. That flag is the only state kept here besides the item and round last shown.
 */
#include "features/drill/DrillBackend.h"

#include "features/practice/widgets/PracticeLook.h"
#include "providers/accounts/AuthNotifier.h"
#include "providers/practice/DrillHolder.h"
#include "shell/AppRouter.h"

namespace tuvek {

using namespace Qt::StringLiterals;

namespace {
const DrillItem *itemOf(const DrillHolder *holder)
{
    // Null when no drill is held.
    return holder->drill() ? holder->drill()->currentItem() : nullptr;
}
} // namespace

DrillBackend::DrillBackend(QObject *parent)
    : QObject(parent)
    , m_holder(DrillHolder::instance())
{
    connect(m_holder, &DrillHolder::changed, this, [this] {
        // A card's answer shows again only when asked for on each new item.
        const Drill *d = m_holder->drill() ? &*m_holder->drill() : nullptr;
        // For example, moving from item 3 to item 4, or starting a new round on the same item,
        // hides a card's answer again; a change that keeps the same item and round leaves it
        // shown.
        if (!d || d->current() != m_shownItem || d->round() != m_shownRound) {
            m_revealed = false;
            m_shownItem = d ? d->current() : -1;
            m_shownRound = d ? d->round() : 0;
        }
        Q_EMIT changed();
    });
    m_holder->load();
    // Seeds the shown item after load(), so that a later change on the same item is not taken for
    // a new one and does not hide a reveal.
    if (m_holder->drill()) {
        m_shownItem = m_holder->drill()->current();
        m_shownRound = m_holder->drill()->round();
    }
}

qint64 DrillBackend::currentOwner()
{
    const auto &user = AuthNotifier::instance()->state().user();
    // A guest is 0, so a drill owned by id 0 counts as the guest's.
    return user ? user->id : 0;
}

bool DrillBackend::ours() const
{
    // A drill left by another account is treated as absent: every getter returns an empty value
    // and every action does nothing.
    return m_holder->drill() && m_holder->drill()->owner() == currentOwner();
}

QString DrillBackend::state() const
{
    // Loading is checked before ownership, so an unloaded holder reads "loading" and not "none".
    if (!m_holder->loaded())
        return u"loading"_s;
    if (!ours())
        return u"none"_s;
    return m_holder->drill()->done() ? u"done"_s : u"question"_s;
}

QString DrillBackend::roundText() const
{
    return ours() ? u"Round %1"_s.arg(m_holder->drill()->round()) : QString();
}

QString DrillBackend::progressText() const
{
    if (!ours())
        return {};
    const Drill &d = *m_holder->drill();
    // position() counts from 0: position 0 of a 5-question round reads "Question 1 of 5".
    return u"Question %1 of %2"_s.arg(d.position() + 1).arg(d.roundLength());
}

QString DrillBackend::remainingText() const
{
    if (!ours())
        return {};
    const int left = m_holder->drill()->remaining();
    return left == 1 ? u"1 question left"_s : u"%1 questions left"_s.arg(left);
}

QString DrillBackend::subject() const
{
    const DrillItem *item = ours() ? itemOf(m_holder) : nullptr;
    return item ? item->subject : QString();
}

QString DrillBackend::questionText() const
{
    const DrillItem *item = ours() ? itemOf(m_holder) : nullptr;
    return item ? item->questionText : QString();
}

bool DrillBackend::isCard() const
{
    const DrillItem *item = ours() ? itemOf(m_holder) : nullptr;
    return item && item->isCard();
}

QVariantList DrillBackend::options() const
{
    QVariantList out;
    if (const DrillItem *item = ours() ? itemOf(m_holder) : nullptr)
        for (const PackOption &o : item->options)
            out.append(QVariantMap{{u"letter"_s, o.letter}, {u"text"_s, o.text}});
    return out;
}

QStringList DrillBackend::optionLetters() const
{
    QStringList out;
    if (const DrillItem *item = ours() ? itemOf(m_holder) : nullptr)
        for (const PackOption &o : item->options)
            out.append(o.letter);
    return out;
}

QVariantList DrillBackend::optionStates() const
{
    QVariantList out;
    const DrillItem *item = ours() ? itemOf(m_holder) : nullptr;
    if (!item)
        return out;
    const std::optional<Drill::Outcome> outcome = m_holder->drill()->currentOutcome();
    for (const PackOption &o : item->options) {
        OptionState::Value s = OptionState::Idle;
        // Before an answer, every option is Idle. After one, the correct letter is Correct, the
        // chosen letter is Wrong if it differs, and the rest stay Idle; for example, with answer B
        // and choice D, B is Correct and D is Wrong.
        if (outcome) {
            if (o.letter == item->correctAnswer)
                s = OptionState::Correct;
            else if (o.letter == outcome->letter)
                s = OptionState::Wrong;
        }
        // Sent as plain ints for QML to compare with the OptionState values.
        out.append(int(s));
    }
    return out;
}

bool DrillBackend::answered() const
{
    return ours() && m_holder->drill()->currentOutcome().has_value();
}

bool DrillBackend::correct() const
{
    // answered() guarantees that the outcome exists before it is dereferenced.
    return answered() && m_holder->drill()->currentOutcome()->correct;
}

QString DrillBackend::chosenLetter() const
{
    return answered() ? m_holder->drill()->currentOutcome()->letter : QString();
}

QString DrillBackend::correctAnswer() const
{
    const DrillItem *item = ours() ? itemOf(m_holder) : nullptr;
    return item ? item->correctAnswer : QString();
}

QString DrillBackend::explanation() const
{
    const DrillItem *item = ours() ? itemOf(m_holder) : nullptr;
    return item ? item->explanation : QString();
}

QString DrillBackend::examAnswerText() const
{
    const DrillItem *item = ours() ? itemOf(m_holder) : nullptr;
    if (!item)
        return {};
    // An empty exam answer means the question was skipped in the examination.
    return item->yourAnswer.isEmpty() ? u"You did not answer this in the examination."_s
                                      : u"In the examination you answered %1."_s.arg(item->yourAnswer);
}

bool DrillBackend::canGoBack() const
{
    // Both directions are closed once the drill is done.
    return ours() && !m_holder->drill()->atStart() && !m_holder->drill()->done();
}

bool DrillBackend::canGoForward() const
{
    if (!ours() || m_holder->drill()->done())
        return false;
    // Tried on a copy: the one question of the round still unanswered, when it is the one shown, is
    // where Next stays.
    Drill tried = *m_holder->drill();
    return tried.next();
}

QString DrillBackend::doneText() const
{
    if (!ours())
        return {};
    const Drill &d = *m_holder->drill();
    const int count = int(d.items().size());
    // With 1 item after round 1 this reads "You answered the question right, in one round."; with
    // 5 items after round 3, "You answered all 5 questions right, in 3 rounds."
    return u"You answered %1 right, in %2."_s.arg(count == 1 ? u"the question"_s : u"all %1 questions"_s.arg(count),
                                                  d.round() == 1 ? u"one round"_s : u"%1 rounds"_s.arg(d.round()));
}

void DrillBackend::answer(const QString &letter)
{
    if (ours())
        m_holder->answer(letter);
}

void DrillBackend::reveal()
{
    // Only cards reveal, and only once per item; a repeat call emits nothing.
    if (!isCard() || m_revealed)
        return;
    m_revealed = true;
    Q_EMIT changed();
}

void DrillBackend::grade(bool gotIt)
{
    // A card can be graded only after its answer has been revealed.
    if (ours() && isCard() && m_revealed)
        m_holder->grade(gotIt);
}

void DrillBackend::next()
{
    if (ours())
        m_holder->next();
}

void DrillBackend::previous()
{
    if (ours())
        m_holder->previous();
}

void DrillBackend::close()
{
    // Opened as the first screen (nothing under it to go back to), the drill closes to the home screen.
    if (!appRouter().pop())
        appRouter().go(u"/home"_s);
}

} // namespace tuvek
