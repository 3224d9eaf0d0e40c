/*
 * Serves the results page from a snapshot of the finished session taken once at construction, plus
 * the signed-in candidate's name, which is re-read whenever the sign-in state changes. Score,
 * subject and card getters return empty text, an empty list or zero when the snapshot holds no
 * results. Sharing runs as a coroutine: share() turns away a second request and a missing result,
 * _share() raises the sharing flag, awaits the capture, records the written picture and shows a
 * notice. leaveFinishedSession() is the common exit: it drops the session before routing away.
 */
#include "features/results/ResultsBackend.h"

#include "core/AppSettings.h"
#include "features/results/ResultShare.h"
#include "models/results/ResultsFormat.h"
#include "providers/accounts/AuthNotifier.h"
#include "providers/results/FinishedSession.h"
#include "shell/AppNotices.h"
#include "shell/AppRouter.h"

#include <QDir>
#include <QFileInfo>

#include <QQuickItem>
#include <QVariantMap>

namespace tuvek {

using namespace Qt::StringLiterals;

namespace {
// Shared by every ResultsBackend in the process rather than kept per page; it stays -1 until
// setCelebrationFreezeMs sets it.
int s_celebrationFreezeMs = -1;

// What sharing did, in a notice: the text copied and the picture's name, with its place beneath and a
// button that shows it; or what failed.
void showShareNotice(const ShareOutcome &outcome)
{
    // An empty path means no picture was written, so the notice's second line carries the failure
    // text instead of a place.
    if (outcome.path.isEmpty()) {
        AppNotices::instance().show(u"Could not share the result."_s, outcome.failure);
        return;
    }
    // A copy by value, so the button's lambda keeps its own path after the referenced outcome is
    // gone.
    const QString path = outcome.path;
    AppNotices::instance().show(u"Result copied. Picture saved as "_s + QFileInfo(path).fileName(),
                                QDir::toNativeSeparators(path),
                                AppNotices::Action{u"Show picture"_s, [path] {
                                    // No program to show it with (a bare desktop): say so, and where it is.
                                    if (!resultshare::revealFile(path))
                                        AppNotices::instance().show(u"Could not open the picture."_s,
                                                                    QDir::toNativeSeparators(path));
                                }});
}

// Returns the text before the first space, so "First Last" gives "First"; a name without a space,
// or an empty one, comes back whole.
QString firstWord(const QString &name)
{
    const qsizetype space = name.indexOf(u' ');
    return space < 0 ? name : name.left(space);
}
} // namespace

ResultsBackend::ResultsBackend(QObject *parent) : QObject(parent)
{
    // Read only here, so m_results and m_guest never change afterwards; this is why the score
    // properties are declared CONSTANT.
    const finishedsession::Snapshot session = finishedsession::current();
    m_results = session.results;
    m_guest = session.guest;
    readCandidate();
    // Signing in or out while the page is open refreshes the card name and, through
    // candidateChanged, the share text.
    connect(AuthNotifier::instance(), &AuthNotifier::stateChanged, this, [this] {
        readCandidate();
        Q_EMIT candidateChanged();
    });
}

void ResultsBackend::readCandidate()
{
    // With nobody signed in, or an empty name, the card shows "Student". m_fullName stays empty so
    // that the share text says "I".
    const std::optional<User> &user = AuthNotifier::instance()->state().user();
    m_fullName = user ? user->fullName : QString();
    m_cardName = m_fullName.isEmpty() ? u"Student"_s : m_fullName;
}

QString ResultsBackend::cardFirstName() const
{
    return firstWord(m_cardName);
}

QString ResultsBackend::modeLabelOf(const QString &mode)
{
    // Exact, case-sensitive matches only; any other key, including an empty one, is returned
    // unchanged.
    if (mode == "timed"_L1)
        return u"Timed Practice · 120 min"_s;
    if (mode == "untimed"_L1)
        return u"Untimed Practice · With Solutions"_s;
    if (mode == "untimed_solution"_L1)
        return u"Untimed Practice · No Solutions"_s;
    return mode;
}

QString ResultsBackend::modeLabel() const
{
    return m_results ? modeLabelOf(m_results->mode) : QString();
}

QString ResultsBackend::totalScoreText() const
{
    return m_results ? m_results->totalScoreText() : QString();
}

double ResultsBackend::percent() const
{
    // The total is taken out of 400: a total of 300 gives 300 / 400 * 100 = 75.0.
    return m_results ? m_results->totalScore() / 400.0 * 100.0 : 0.0;
}

QString ResultsBackend::percentText() const
{
    return resultsformat::oneDecimal(m_results ? m_results->scorePercent() : 0.0);
}

QString ResultsBackend::countsLine() const
{
    if (!m_results)
        return {};
    return u"%1 correct • %2 wrong • %3 skipped"_s.arg(m_results->totalCorrect)
        .arg(m_results->totalIncorrect)
        .arg(m_results->totalUnanswered);
}

QString ResultsBackend::cardSummaryLine() const
{
    if (!m_results)
        return {};
    return percentText() + u"%  ·  "_s + QString::number(m_results->totalCorrect) + u" of "_s
        + QString::number(m_results->totalQuestions) + u" correct"_s;
}

QVariantList ResultsBackend::subjects() const
{
    QVariantList rows;
    if (!m_results)
        return rows;
    for (const SubjectResult &s : m_results->perSubject) {
        // A subject with no questions still gets a row, marked "Not attempted" with an empty
        // score, so the page lists every subject.
        const bool attempted = s.total > 0;
        rows.append(QVariantMap{
            {u"subject"_s, s.subject},
            {u"attempted"_s, attempted},
            {u"detail"_s, attempted ? u"%1/%2 • %3 wrong • %4 skipped"_s.arg(s.correct).arg(s.total)
                                          .arg(s.incorrect).arg(s.unanswered)
                                    : u"Not attempted"_s},
            {u"scoreText"_s, attempted ? resultsformat::scoreNumber(s.score) + u"%"_s : QString()},
        });
    }
    return rows;
}

QVariantList ResultsBackend::cardSubjects() const
{
    QVariantList rows;
    if (!m_results)
        return rows;
    for (const SubjectResult &s : m_results->perSubject) {
        // The card skips unattempted subjects and stops at four rows, taken in perSubject order.
        if (s.total <= 0)
            continue;
        rows.append(QVariantMap{{u"subject"_s, s.subject},
                                {u"scoreText"_s, resultsformat::scoreNumber(s.score) + u"%"_s}});
        if (rows.size() == 4)
            break;
    }
    return rows;
}

QString ResultsBackend::webAddress() const
{
    const QUrl url = AppSettings::instance().shareWebUrl;
    QString text = url.host();
    if (url.path().size() > 1)
        text += url.path();
    return text.isEmpty() ? url.toString() : text;
}

QString ResultsBackend::shareTextFor(const PracticeResults &results, const QString &fullName,
                                     const QUrl &download)
{
    // "I" when no name is known; otherwise only the first word of the full name is used.
    const QString who = fullName.isEmpty() ? u"I"_s : firstWord(fullName);
    return who + u" scored "_s + results.scoreLabel()
        + u" on TUVEK JAMB AI!\nPractice Smart. Score Higher.\nDownload: "_s + download.toString();
}

QString ResultsBackend::shareText() const
{
    return m_results ? shareTextFor(*m_results, m_fullName, AppSettings::instance().shareDownloadUrl) : QString();
}

bool ResultsBackend::celebrate() const
{
    // Compares percent() inclusively, so a total of 200 gives 50.0 and celebrates.
    return m_results && percent() >= 50.0;
}

int ResultsBackend::celebrationFreezeMs() const
{
    return s_celebrationFreezeMs;
}

void ResultsBackend::setCelebrationFreezeMs(int ms)
{
    s_celebrationFreezeMs = ms;
}

bool ResultsBackend::takeCelebration()
{
    // Only the first call on this page returns true; later calls, or a result under 50 percent,
    // return false and emit nothing.
    if (!celebrate() || m_celebrationsPlayed > 0)
        return false;
    ++m_celebrationsPlayed;
    Q_EMIT celebrationsPlayedChanged();
    return true;
}

void ResultsBackend::share(QQuickItem *boundary)
{
    // A second tap during a running share is ignored, and without results there is nothing to
    // share.
    if (m_sharing || !m_results)
        return;
    // The returned task is not awaited: the coroutine starts at once and finishes on its own.
    _share(QPointer<QQuickItem>(boundary));
}

QCoro::Task<> ResultsBackend::_share(QPointer<QQuickItem> boundary)
{
    // Detects whether the backend was destroyed while the capture was awaited; if it was, the
    // coroutine returns without touching any member.
    QPointer<ResultsBackend> self(this);
    m_sharing = true;
    Q_EMIT sharingChanged();
    // The share text is read before suspending, so a change of candidate during the capture does
    // not alter it.
    const ShareOutcome outcome = co_await captureAndShareResult(boundary.data(), shareText());
    if (!self)
        co_return;
    m_sharing = false;
    // A failed share keeps the previous lastSharedFile; that property is notified through
    // sharingChanged below.
    if (!outcome.path.isEmpty())
        m_lastSharedFile = outcome.path;
    showShareNotice(outcome);
    Q_EMIT sharingChanged();
}

void ResultsBackend::leaveFinishedSession()
{
    // Read before reset(), because reset() drops the session this flag belongs to.
    const bool guest = finishedsession::current().guest;
    finishedsession::reset();
    appRouter().go(guest ? u"/welcome"_s : u"/home"_s);
}

void ResultsBackend::leave()
{
    leaveFinishedSession();
}

} // namespace tuvek
