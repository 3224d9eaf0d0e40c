#pragma once

#include "models/practice/PracticeWire.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace tuvek {

// The image addresses of a pack: per question its text, option texts and explanation.
QStringList packImageUrls(const QList<PackQuestion> &questions, const QUrl &apiBase);

// The running session's queue of image addresses for the screen to precache. Each address is queued at
// most once per session, even after it was handed out.
class QuestionImageQueue
{
public:
    // Forgets everything (a new session was adopted).
    void clear();
    // Queues the new addresses of a decoded pack (the `_queueImages` step of pack decoding).
    void queuePack(const QList<PackQuestion> &questions);
    void queuePack(const QList<PackQuestion> &questions, const QUrl &apiBase);
    // Queues addresses not seen before, in order.
    void queueUrls(const QStringList &urls);

    bool hasNewImages() const { return !m_new.isEmpty(); }
    // The queued addresses not yet handed out, in discovery order; the queue is emptied.
    QStringList takeNewImageUrls();

private:
    QSet<QString> m_seen;
    QStringList m_new;
};

} // namespace tuvek
