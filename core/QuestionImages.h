#pragma once

#include "models/PracticeWire.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace tuvek {

// The absolute address of an image as written in a question, option or explanation text, or none when
// it is not to be loaded: surrounding white space is trimmed; empty and "data:" addresses give none;
// "http://" and "https://" addresses are kept; a root-relative path ("/img/q1.png") gets the API base
// address (without trailing slash) in front; any other relative path gives none.
std::optional<QString> absoluteImageUrl(const QString &address, const QUrl &apiBase);

// The distinct absolute image addresses of markdown images ![alt](address) and HTML <img src="...">
// tags in the texts, in order of first appearance (per text: markdown images first, then img tags).
// Null and empty texts are skipped.
QStringList extractQuestionImageUrls(const QList<std::optional<QString>> &texts, const QUrl &apiBase);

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
