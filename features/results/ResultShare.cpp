#include "features/results/ResultShare.h"

#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QSharedPointer>

#include <QCoroSignal>

namespace tuvek {

using namespace Qt::StringLiterals;

namespace resultshare {

namespace {
FolderOpener &opener()
{
    static FolderOpener value;
    return value;
}
} // namespace

void setFolderOpener(FolderOpener value)
{
    opener() = std::move(value);
}

QString newImagePath(qint64 nowMs)
{
    const QString dir = QDir::tempPath();
    for (qint64 ms = nowMs;; ++ms) {
        const QString path = dir + u"/tuvek_result_"_s + QString::number(ms) + u".png"_s;
        if (!QFile::exists(path))
            return path;
    }
}

} // namespace resultshare

QCoro::Task<QString> captureAndShareResult(QQuickItem *item, QString shareText)
{
    QPointer<QQuickItem> boundary(item);
    if (!boundary || !boundary->window() || boundary->width() <= 0 || boundary->height() <= 0)
        co_return QString();

    const QSize target = (boundary->size() * resultshare::pixelRatio).toSize();
    QSharedPointer<QQuickItemGrabResult> grab = boundary->grabToImage(target);
    if (!grab)
        co_return QString();
    co_await qCoro(grab.data(), &QQuickItemGrabResult::ready);

    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        grab->image().save(&buffer, "PNG");
    }
    if (png.isEmpty())
        co_return QString();

    const QString path = resultshare::newImagePath(QDateTime::currentMSecsSinceEpoch());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(png) != png.size()) {
        qWarning().noquote() << u"Share failed: "_s + file.errorString();
        co_return QString();
    }
    file.close();

    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(shareText);

    const QUrl folder = QUrl::fromLocalFile(QDir::tempPath());
    if (resultshare::opener())
        resultshare::opener()(folder);
    else if (!QDesktopServices::openUrl(folder))
        qWarning().noquote() << u"Share failed: could not open "_s + folder.toLocalFile();
    co_return path;
}

} // namespace tuvek
