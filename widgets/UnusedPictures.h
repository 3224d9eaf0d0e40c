#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QQuickWindow;
class QJSEngine;

namespace tuvek {

// `UnusedPictures.letGo()` for QML: a question view that stops showing pictures (its text changed, or it
// went away with its page) says so, and the decoded pictures nothing shows any more are dropped from
// memory on the next pass of the event loop (by then the view's text has let go of them). Qt Quick would
// otherwise keep up to 2 MB of them for half a minute, memory a weak machine needs during an
// examination; coming back to a question decodes its picture again, from the disk cache.
// Only windows drawn by the software renderer: releasing a window's resources there drops nothing else,
// while a GPU renderer would also throw away its own caches and pay for that on the next frame.
class UnusedPictures : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static UnusedPictures *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE void letGo();

private:
    using QObject::QObject;

    QList<QPointer<QQuickWindow>> m_pending;
};

} // namespace tuvek
