#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tuvek {

// The one action of the forced-update dialog.
class ForceUpdateBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;

    // Opens `address` in the default browser when it is a valid http or https address with a host;
    // anything else does nothing. Returns whether it was handed to the system.
    Q_INVOKABLE static bool openDownload(const QString &address);
};

} // namespace tuvek
