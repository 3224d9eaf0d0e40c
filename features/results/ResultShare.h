#pragma once

#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <functional>

class QQuickItem;

namespace tuvek {

// Sharing a result: the capture boundary rendered at three image pixels per logical pixel into a new PNG
// in the temporary folder ("tuvek_result_<milliseconds>.png"), the share text on the clipboard, and the
// folder opened with the desktop's handler so the candidate can attach the picture and paste the text.
// Failures print "Share failed: ..." and show nothing. Returns the file written, or an empty text.
QCoro::Task<QString> captureAndShareResult(QQuickItem *boundary, QString shareText);

namespace resultshare {
constexpr qreal pixelRatio = 3.0;
using FolderOpener = std::function<void(const QUrl &folder)>;
// Tests replace the opener so that no file manager opens; an empty function restores the desktop's.
void setFolderOpener(FolderOpener opener);
// "<temporary folder>/tuvek_result_<ms>.png" for the first millisecond from `nowMs` on whose file does not
// exist yet, so two shares within one millisecond never overwrite each other.
QString newImagePath(qint64 nowMs);
} // namespace resultshare

} // namespace tuvek
