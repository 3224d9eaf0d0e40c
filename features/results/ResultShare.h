#pragma once

#include <QString>

#include <QCoroTask>

#include <functional>

class QQuickItem;

namespace tuvek {

// What sharing did: the picture written (empty when none), and the failure in words (empty on success).
struct ShareOutcome {
    QString path;
    QString failure;
};

// Sharing a result: the capture boundary rendered at three image pixels per logical pixel into a new PNG
// in the temporary folder ("tuvek_result_<milliseconds>.png") and the share text on the clipboard. Nothing
// is opened: the caller tells the candidate what happened, and can show the picture (revealFile).
QCoro::Task<ShareOutcome> captureAndShareResult(QQuickItem *boundary, QString shareText);

namespace resultshare {
constexpr qreal pixelRatio = 3.0;
// "<temporary folder>/tuvek_result_<ms>.png" for the first millisecond from `nowMs` on whose file does not
// exist yet, so two shares within one millisecond never overwrite each other.
QString newImagePath(qint64 nowMs);

// Shows a written picture: on Windows its folder in Explorer with the file selected, elsewhere the
// picture itself in the desktop's viewer. False when nothing could be opened.
bool revealFile(const QString &path);
using FileRevealer = std::function<bool(const QString &path)>;
// Tests replace the revealer so that no program opens; an empty function restores the desktop's.
void setFileRevealer(FileRevealer revealer);
} // namespace resultshare

} // namespace tuvek
