#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tuvek {

// The support contact: the support phone number and copying it.
class SupportBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString phone READ phone CONSTANT)

public:
    using QObject::QObject;

    static QString phone();
    // Puts exactly the support phone number on the clipboard.
    Q_INVOKABLE static void copyNumber();
};

} // namespace tuvek
