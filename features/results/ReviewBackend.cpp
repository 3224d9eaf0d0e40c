/*
 * Fetches the finished session's review through a coroutine and exposes it as cards, banner counts
 * and error texts, all notified through the single changed signal. Each load increments a serial,
 * so when loads overlap only the newest one writes its result. A reply without success or without
 * a review becomes server error text, and a thrown request failure becomes error text plus
 * technical detail. startDrill passes the loaded review to the drill holder and opens the drill
 * screen only when the drill has started.
 */
#include "features/results/ReviewBackend.h"

#include "core/ApiClient.h"
#include "features/drill/DrillBackend.h"
#include "features/results/ResultsBackend.h"
#include "features/results/ReviewItems.h"
#include "models/Decode.h"
#include "providers/ErrorText.h"
#include "providers/practice/DrillHolder.h"
#include "providers/results/FinishedSession.h"
#include "services/practice/PracticeService.h"
#include "shell/AppNotices.h"
#include "shell/AppRouter.h"

#include <QJsonArray>
#include <QPointer>

namespace tuvek {

using namespace Qt::StringLiterals;

namespace {
const QString kCouldNotLoad = u"Could not load the review."_s;
} // namespace

ReviewBackend::ReviewBackend(QObject *parent) : QObject(parent)
{
    load();
}

bool ReviewBackend::empty() const
{
    // True only after a load succeeded; while loading, or after an error, the page shows the
    // spinner or the error instead.
    return !m_loading && m_errorText.isEmpty() && m_review
        && m_review->value("to_review_list"_L1).toArray().isEmpty();
}

QString ReviewBackend::bannerText() const
{
    if (!m_review)
        return {};
    const auto count = [this](QLatin1StringView key) {
        // A missing or non-numeric count shows as 0.
        return decode::numberTruncated(m_review->value(key)).value_or(0);
    };
    return u"%1 missed • %2 unanswered"_s.arg(count("total_incorrect"_L1)).arg(count("total_unanswered"_L1));
}

QVariantMap ReviewBackend::cardOf(const QJsonObject &item)
{
    return reviewCardOf(item);
}

QVariantList ReviewBackend::items() const
{
    QVariantList cards;
    if (!m_review)
        return cards;
    for (const QJsonValue &v : m_review->value("to_review_list"_L1).toArray())
        cards.append(cardOf(v.toObject()));
    return cards;
}

void ReviewBackend::load()
{
    _load();
}

QCoro::Task<> ReviewBackend::_load()
{
    QPointer<ReviewBackend> self(this);
    // Overlapping loads, for example a quick "Try again", each take a new number. Only the load
    // whose number is still current applies its reply.
    const int serial = ++m_serial;
    m_loading = true;
    m_errorText.clear();
    Q_EMIT changed();

    // The key is read when each load starts, so a retry uses the session's current key.
    const PracticeService::DemoKey demoKey = finishedsession::current().demoKey;
    PracticeService service(ApiClient::instance());
    std::optional<PracticeResponse> reply;
    FailureWords failure;
    // A thrown failure leaves reply empty, which selects the last branch below and keeps the
    // failure's sentence and detail.
    try {
        reply = co_await service.review(demoKey);
    } catch (...) {
        failure = describeFailure(std::current_exception());
    }
    // Returns if the page was destroyed or a newer load has started.
    if (!self || serial != m_serial)
        co_return;
    // Cleared for every outcome; only a thrown failure sets it again.
    m_errorDetail.clear();
    if (reply && reply->success && reply->review) {
        m_review = reply->review;
    } else if (reply) {
        m_review.reset();
        // The server's message when it gave one; an absent or empty message falls back to the
        // fixed text.
        m_errorText = reply->message.value_or(QString());
        if (m_errorText.isEmpty())
            m_errorText = kCouldNotLoad;
    } else {
        m_review.reset();
        m_errorText = kCouldNotLoad + u"\n"_s + failure.sentence;
        m_errorDetail = failure.detail;
    }
    m_loading = false;
    Q_EMIT changed();
}

void ReviewBackend::goHome()
{
    ResultsBackend::leaveFinishedSession();
}

void ReviewBackend::startDrill()
{
    // Guards against a second start while the holder is still working, and against having no
    // review loaded.
    if (!m_review || m_startingDrill)
        return;
    m_startingDrill = true;
    Q_EMIT changed();
    QPointer<ReviewBackend> self(this);
    DrillHolder::instance()->startFromReview(*m_review, finishedsession::current().sessionId,
                                             DrillBackend::currentOwner(), this, [self](bool started) {
                                                 if (!self)
                                                     return;
                                                 self->m_startingDrill = false;
                                                 Q_EMIT self->changed();
                                                 if (started)
                                                     appRouter().push(u"/practice/drill"_s);
                                                 else
                                                     AppNotices::instance().show(u"There is nothing to practise here."_s);
                                             });
}

} // namespace tuvek
