/*
 * Prefetches question images and sets up the QML engine's network access to keep them on disk.
 * ImagePrecache keeps a queue with at most workers downloads in flight. It reports each result's
 * bytes or failure to QuestionImageSizes and emits idle once the queue and the running count are
 * both empty. installQuestionImageCache gives the engine a factory whose managers prefer the cache
 * for http(s) GETs and store replies in a disk cache that lengthens their expiry.
 */
#include "features/practice/ImagePrecache.h"

#include "features/practice/widgets/QuestionImageSizes.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QStandardPaths>

namespace tuvek {

using namespace Qt::StringLiterals;

namespace {

// Images of questions never change: a cached copy is used without asking the network again.
class CachedImageNetwork : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        const QString scheme = request.url().scheme();
        // Only http and https GETs are changed; other schemes and operations pass through as
        // given.
        if (op == GetOperation && (scheme == u"http"_s || scheme == u"https"_s)) {
            QNetworkRequest cached(request);
            // PreferCache uses a stored copy even when it is stale and goes to the network only
            // when nothing is stored.
            cached.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
            return QNetworkAccessManager::createRequest(op, cached, data);
        }
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

// Question images never change under their address, and a server that names no lifetime (or asks for
// revalidation) would otherwise make every later load go to the network: a cached copy would not help
// after a restart while offline. Each stored image is kept fresh for `questionImageFreshDays`; a
// reply marked "no-store" is still not stored.
class QuestionImageDiskCache : public QNetworkDiskCache
{
public:
    using QNetworkDiskCache::QNetworkDiskCache;

    QIODevice *prepare(const QNetworkCacheMetaData &metaData) override
    {
        return QNetworkDiskCache::prepare(keptFresh(metaData));
    }
    void updateMetaData(const QNetworkCacheMetaData &metaData) override
    {
        QNetworkDiskCache::updateMetaData(keptFresh(metaData));
    }

private:
    static QNetworkCacheMetaData keptFresh(QNetworkCacheMetaData metaData)
    {
        // Example: a reply that expires in 5 days is stretched to 30 days from now, while one that
        // expires later keeps its own date.
        const QDateTime until = QDateTime::currentDateTimeUtc().addDays(questionImageFreshDays);
        if (!metaData.expirationDate().isValid() || metaData.expirationDate() < until)
            metaData.setExpirationDate(until);
        QNetworkCacheMetaData::RawHeaderList headers = metaData.rawHeaders();
        headers.removeIf([](const QNetworkCacheMetaData::RawHeader &h) {
            return h.first.compare("Cache-Control", Qt::CaseInsensitive) == 0
                || h.first.compare("Pragma", Qt::CaseInsensitive) == 0
                || h.first.compare("Expires", Qt::CaseInsensitive) == 0;
        });
        metaData.setRawHeaders(headers);
        return metaData;
    }
};

class CachedImageNetworkFactory : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager *create(QObject *parent) override
    {
        // The manager is parented to the given parent and the cache to the manager, so both are
        // freed together.
        auto *network = new CachedImageNetwork(parent);
        auto *cache = new QuestionImageDiskCache(network);
        cache->setCacheDirectory(questionImageCacheFolder());
        cache->setMaximumCacheSize(questionImageCacheBytes);
        network->setCache(cache);
        return network;
    }
};

} // namespace

ImagePrecache::ImagePrecache(QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_network(network)
{
}

ImagePrecache::~ImagePrecache()
{
    // Addresses never started are reported as failed, so QuestionImageSizes stops waiting for
    // them; downloads under way report through their own handlers.
    for (const QString &address : std::as_const(m_queue))
        QuestionImageSizes::instance().fetchFailed(address);
}

void ImagePrecache::add(const QStringList &urls)
{
    // Registered as expected before anything is queued, so the waiting starts before any download
    // does.
    QuestionImageSizes::instance().expect(urls);
    m_queue.append(urls);
    pump();
}

void ImagePrecache::pump()
{
    // Once the manager is gone, no new download starts, and the queued addresses wait for the
    // destructor to report them.
    while (m_network && m_running < workers && !m_queue.isEmpty()) {
        const QString address = m_queue.takeFirst();
        QNetworkRequest request{QUrl(address)};
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        QNetworkReply *reply = m_network->get(request);
        ++m_running;
        // Each reply deletes itself later, and the handler below still reads its bytes, because
        // deleteLater only runs after the finished handlers return.
        connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        // The picture's size, so that a wide one is fitted to the question at once.
        connect(reply, &QNetworkReply::finished, reply, [reply, address] {
            if (reply->error() == QNetworkReply::NoError)
                QuestionImageSizes::instance().learn(address, reply->readAll());
            else
                QuestionImageSizes::instance().fetchFailed(address);
        });
        // Uses this as the context object, so a destroyed precache no longer counts or pumps. pump
        // runs before the idle check, so the next queued address starts first.
        connect(reply, &QNetworkReply::finished, this, [this] {
            --m_running;
            pump();
            // Example: with 5 addresses, idle fires once after the fifth finishes, and not when
            // the running count first drops.
            if (m_running == 0 && m_queue.isEmpty())
                Q_EMIT idle();
        });
    }
}

QString questionImageCacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/question-images"_s;
}

void installQuestionImageCache(QQmlEngine &engine)
{
    // The static factory outlives the engine, and an engine that already has a factory keeps its
    // own.
    static CachedImageNetworkFactory factory;
    if (!engine.networkAccessManagerFactory())
        engine.setNetworkAccessManagerFactory(&factory);
}

} // namespace tuvek
