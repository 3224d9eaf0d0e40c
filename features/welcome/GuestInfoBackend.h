#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace tuvek {

// What the guest information screen shows from the settings (the support bot, the subjects) and its one
// action besides navigation: opening the support bot's web address outside the app.
class GuestInfoBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString botHandle READ botHandle CONSTANT)
    Q_PROPERTY(QStringList subjects READ subjects CONSTANT)

public:
    using QObject::QObject;

    static QString botHandle();
    static QStringList subjects();

    // Opens the bot's address (https or http only) with the system's handler; nothing when none can.
    // Returns whether it was handed over.
    Q_INVOKABLE static bool openTelegramBot();
};

} // namespace tuvek
