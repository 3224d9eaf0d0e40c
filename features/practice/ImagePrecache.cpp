#include "features/practice/ImagePrecache.h"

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
        if (op == GetOperation && (scheme == u"http"_s || scheme == u"https"_s)) {
            QNetworkRequest cached(request);
            cached.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
            return QNetworkAccessManager::createRequest(op, cached, data);
        }
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

class CachedImageNetworkFactory : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager *create(QObject *parent) override
    {
        auto *network = new CachedImageNetwork(parent);
        auto *cache = new QNetworkDiskCache(network);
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

void ImagePrecache::add(const QStringList &urls)
{
    m_queue.append(urls);
    pump();
}

void ImagePrecache::pump()
{
    while (m_network && m_running < workers && !m_queue.isEmpty()) {
        QNetworkRequest request{QUrl(m_queue.takeFirst())};
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        QNetworkReply *reply = m_network->get(request);
        ++m_running;
        connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        connect(reply, &QNetworkReply::finished, this, [this] {
            --m_running;
            pump();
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
    static CachedImageNetworkFactory factory;
    if (!engine.networkAccessManagerFactory())
        engine.setNetworkAccessManagerFactory(&factory);
}

} // namespace tuvek
