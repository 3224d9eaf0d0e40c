#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QQuickItem>

namespace tuvek {

// The support contact of the whole app: the support phone number, copying it, and `callSupport`, which
// shows the support dialog (`SupportDialog`) over a screen. In QML the singleton `Support`.
class Support : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString phone READ phone CONSTANT)

public:
    using QObject::QObject;

    static QString phone();
    // Puts exactly the support phone number on the clipboard.
    Q_INVOKABLE static void copyNumber();
    // Opens the support dialog over `screen`; the dialog goes with the screen and removes itself when
    // closed. Returns the dialog, or nullptr when there is no screen.
    Q_INVOKABLE static QObject *callSupport(QQuickItem *screen);
};

} // namespace tuvek
