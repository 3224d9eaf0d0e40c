/*
 * Draws a QML item into a PNG in the temp folder and copies the share text to the clipboard.
 * `captureAndShareResult` grabs the item at `resultshare::pixelRatio`, encodes it, writes it under
 * a free name from `newImagePath` and returns either the path or a message for the user.
 * `revealFile` shows a saved file, through a replaceable revealer first and the platform's file
 * browser otherwise.
 */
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
#include <QProcess>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QSharedPointer>
#include <QUrl>

#include <QCoroSignal>

namespace tuvek {

using namespace Qt::StringLiterals;

namespace resultshare {

namespace {
FileRevealer &revealer()
{
    static FileRevealer value;
    return value;
}
} // namespace

// An empty function brings back the platform behaviour of `revealFile`.
void setFileRevealer(FileRevealer value)
{
    revealer() = std::move(value);
}

bool revealFile(const QString &path)
{
    // A set revealer takes over entirely: its answer is returned and no platform route is tried.
    if (revealer())
        return revealer()(path);
#ifdef Q_OS_WIN
    // Explorer opens the folder with the picture selected.
    if (QProcess::startDetached(u"explorer.exe"_s, {u"/select,"_s + QDir::toNativeSeparators(path)}))
        return true;
#endif
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return true;
    qWarning().noquote() << u"[Share] Could not open "_s + path;
    return false;
}

QString newImagePath(qint64 nowMs)
{
    const QString dir = QDir::tempPath();
    // Counts up from the current millisecond until a name is free, so two shares in one
    // millisecond at 1000 get "tuvek_result_1000.png" and "tuvek_result_1001.png".
    for (qint64 ms = nowMs;; ++ms) {
        const QString path = dir + u"/tuvek_result_"_s + QString::number(ms) + u".png"_s;
        if (!QFile::exists(path))
            return path;
    }
}

} // namespace resultshare

namespace {

// Outcomes are made outside the coroutine: g++ 12 mishandles string literals in braced initializers there.
ShareOutcome couldNotDraw()
{
    return {QString(), u"Could not make the result picture. Please try again."_s};
}

ShareOutcome couldNotSave(const QString &reason)
{
    return {QString(), u"Could not save the result picture in "_s + QDir::toNativeSeparators(QDir::tempPath())
                           + u": "_s + reason};
}

ShareOutcome sharedAs(const QString &path)
{
    return {path, QString()};
}

} // namespace

QCoro::Task<ShareOutcome> captureAndShareResult(QQuickItem *item, QString shareText)
{
    QPointer<QQuickItem> boundary(item);
    // A missing, windowless or zero-sized item cannot be grabbed, so it fails before any grab
    // starts.
    if (!boundary || !boundary->window() || boundary->width() <= 0 || boundary->height() <= 0)
        co_return couldNotDraw();

    // For example, a 300×200 item with a ratio of 2 is grabbed at 600×400 pixels.
    const QSize target = (boundary->size() * resultshare::pixelRatio).toSize();
    QSharedPointer<QQuickItemGrabResult> grab = boundary->grabToImage(target);
    if (!grab)
        co_return couldNotDraw();
    // The shared pointer keeps the grab result alive while the coroutine waits for its image.
    co_await qCoro(grab.data(), &QQuickItemGrabResult::ready);

    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        grab->image().save(&buffer, "PNG");
    }
    // A failed encoding leaves the buffer empty and is reported as a failed drawing.
    if (png.isEmpty())
        co_return couldNotDraw();

    const QString path = resultshare::newImagePath(QDateTime::currentMSecsSinceEpoch());
    QFile file(path);
    // NewOnly refuses a file that appeared since the name was chosen instead of overwriting it; a
    // short write or failed flush counts as failure too, and the partial file is removed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(png) != png.size() || !file.flush()) {
        const QString reason = file.errorString();
        qWarning().noquote() << u"Share failed: "_s + reason;
        file.close();
        file.remove();
        co_return couldNotSave(reason);
    }
    file.close();

    // The clipboard is changed only once the picture is saved, so a failed share leaves it as it
    // was.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(shareText);
    co_return sharedAs(path);
}

} // namespace tuvek
