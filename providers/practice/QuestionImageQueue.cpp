/*
 * Collects image addresses from practice packs and hands each out once per session. packImageUrls
 * gathers each question's text, option texts and explanation, then extracts the addresses.
 * queueUrls filters them through m_seen and appends the new ones to m_new in order.
 * takeNewImageUrls drains m_new, while m_seen keeps growing until clear.
 */
#include "providers/practice/QuestionImageQueue.h"

#include "core/QuestionImages.h"
#include "core/AppSettings.h"

namespace tuvek {

QStringList packImageUrls(const QList<PackQuestion> &questions, const QUrl &apiBase)
{
    QList<std::optional<QString>> texts;
    texts.reserve(questions.size() * 6);
    for (const PackQuestion &q : questions) {
        texts.append(q.questionText);
        for (const PackOption &o : q.options)
            texts.append(o.text);
        texts.append(q.explanation);
    }
    return extractQuestionImageUrls(texts, apiBase);
}

void QuestionImageQueue::clear()
{
    m_seen.clear();
    m_new.clear();
}

void QuestionImageQueue::queuePack(const QList<PackQuestion> &questions)
{
    queuePack(questions, AppSettings::instance().apiBase);
}

void QuestionImageQueue::queuePack(const QList<PackQuestion> &questions, const QUrl &apiBase)
{
    queueUrls(packImageUrls(questions, apiBase));
}

void QuestionImageQueue::queueUrls(const QStringList &urls)
{
    for (const QString &url : urls) {
        if (m_seen.contains(url))
            continue;
        m_seen.insert(url);
        m_new.append(url);
    }
}

QStringList QuestionImageQueue::takeNewImageUrls()
{
    // std::exchange returns the pending list and leaves m_new empty. m_seen is untouched, so an
    // address already handed out is never queued again.
    return std::exchange(m_new, {});
}

} // namespace tuvek
