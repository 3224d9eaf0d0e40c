#pragma once

#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <QCoroTask>

class QQuickItem;

namespace tuvek {

// Opens the dialog (a Popup with an `answer` property) of the QML file `url` over `screen`, as the
// screen's child, so it is found on the screen and closed by the router's closeDialogs(). nullptr when it
// cannot be built (the reason is logged).
QObject *openDialog(QQuickItem *screen, const QUrl &url, const QVariantMap &properties = {});

// Completes once the dialog has closed with its `answer` (invalid when it closed without one or was
// destroyed). The dialog deletes itself afterwards.
QCoro::Task<QVariant> dialogResult(QObject *dialog);

} // namespace tuvek
