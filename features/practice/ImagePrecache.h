#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QNetworkAccessManager;
class QQmlEngine;

namespace tuvek {

// Loads question images ahead of time, at most three at a time, through the QML engine's network
// access (and so into its disk cache). Failures are ignored. It stops starting downloads when it is
// destroyed with its screen; downloads under way finish on their own.
class ImagePrecache : public QObject
{
    Q_OBJECT
public:
    static constexpr int workers = 3;

    ImagePrecache(QNetworkAccessManager *network, QObject *parent = nullptr);
    // The addresses never started are left to be asked for again.
    ~ImagePrecache() override;

    void add(const QStringList &urls);
    int running() const { return m_running; }
    int queued() const { return int(m_queue.size()); }

Q_SIGNALS:
    // Every address handed in so far was tried.
    void idle();

private:
    void pump();

    QPointer<QNetworkAccessManager> m_network;
    QStringList m_queue;
    int m_running = 0;
};

// The disk cache folder of question images (in the app's cache folder) and its size bound.
QString questionImageCacheFolder();
constexpr qint64 questionImageCacheBytes = 64 * 1024 * 1024;
// How long a stored image is used without asking the network again.
constexpr int questionImageFreshDays = 30;

// Gives `engine` network access with a bounded disk cache in that folder, so a fetched image is served
// from disk afterwards, also after a restart and offline (images are asked for cache first).
void installQuestionImageCache(QQmlEngine &engine);

} // namespace tuvek
