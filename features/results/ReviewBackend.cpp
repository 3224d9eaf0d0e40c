#include "features/results/ReviewBackend.h"

#include "core/ApiClient.h"
#include "core/ApiException.h"
#include "features/drill/DrillBackend.h"
#include "features/results/ResultsBackend.h"
#include "models/Decode.h"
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

QString textAt(const QJsonObject &item, QLatin1StringView key)
{
    return decode::textOf(item.value(key)).value_or(QString());
}
} // namespace

ReviewBackend::ReviewBackend(QObject *parent) : QObject(parent)
{
    load();
}

bool ReviewBackend::empty() const
{
    return !m_loading && m_errorText.isEmpty() && m_review
        && m_review->value("to_review_list"_L1).toArray().isEmpty();
}

QString ReviewBackend::bannerText() const
{
    if (!m_review)
        return {};
    const auto count = [this](QLatin1StringView key) {
        return decode::numberTruncated(m_review->value(key)).value_or(0);
    };
    return u"%1 missed • %2 unanswered"_s.arg(count("total_incorrect"_L1)).arg(count("total_unanswered"_L1));
}

QVariantMap ReviewBackend::cardOf(const QJsonObject &item)
{
    const bool missed = textAt(item, "status"_L1).toLower().contains("missed"_L1);
    const QString userAnswer = textAt(item, "user_answer"_L1);
    const QString explanation = textAt(item, "explanation"_L1);
    return QVariantMap{
        {u"subject"_s, textAt(item, "subject"_L1)},
        {u"questionText"_s, textAt(item, "question_text"_L1)},
        {u"missed"_s, missed},
        {u"statusLabel"_s, missed ? u"Missed"_s : u"Unanswered"_s},
        {u"shownAnswer"_s, missed && !userAnswer.isEmpty() ? userAnswer : u"Not answered"_s},
        {u"correctAnswer"_s, textAt(item, "correct_answer"_L1)},
        {u"explanation"_s, explanation},
        {u"showExplanation"_s, !explanation.isEmpty() && explanation != "No explanation available."_L1},
    };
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
    const int serial = ++m_serial;
    m_loading = true;
    m_errorText.clear();
    Q_EMIT changed();

    const PracticeService::DemoKey demoKey = finishedsession::current().demoKey;
    PracticeService service(ApiClient::instance());
    std::optional<PracticeResponse> reply;
    QString failure;
    try {
        reply = co_await service.review(demoKey);
    } catch (const ApiException &e) {
        failure = e.toString();
    } catch (const DecodeError &e) {
        failure = e.toString();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self || serial != m_serial)
        co_return;
    if (reply && reply->success && reply->review) {
        m_review = reply->review;
    } else if (reply) {
        m_review.reset();
        m_errorText = reply->message.value_or(QString());
        if (m_errorText.isEmpty())
            m_errorText = kCouldNotLoad;
    } else {
        m_review.reset();
        m_errorText = kCouldNotLoad + u"\n"_s + failure;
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
