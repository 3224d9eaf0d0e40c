#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QQuickItem>
class QQmlEngine;
class QJSEngine;

namespace tuvek {

// Transient notices at the bottom of a screen (`TransientNotice`). In QML the singleton `Notices`.
class Notices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Shows `text` on `screen` for `durationMs`, replacing a notice still shown there. The notice goes with
    // the screen. Returns the notice item, or nullptr when there is no screen.
    Q_INVOKABLE static QQuickItem *show(QQuickItem *screen, const QString &text, int durationMs = 4000);
};

} // namespace tuvek
