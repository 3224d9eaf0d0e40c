#include "features/info/Support.h"

#include "core/AppSettings.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

namespace tuvek {

QString Support::phone()
{
    return AppSettings::instance().supportPhone;
}

void Support::copyNumber()
{
    QGuiApplication::clipboard()->setText(phone());
}

QObject *Support::callSupport(QQuickItem *screen)
{
    QQmlEngine *engine = screen ? qmlEngine(screen) : nullptr;
    if (!engine)
        return nullptr;
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Tuvek/features/info/SupportDialog.qml")));
    QObject *dialog = component.createWithInitialProperties(
        {{QStringLiteral("parent"), QVariant::fromValue(screen)}},
        qmlContext(screen));
    if (!dialog) {
        qWarning().noquote() << "[Support]" << component.errorString();
        return nullptr;
    }
    dialog->setParent(screen);
    QObject::connect(dialog, SIGNAL(closed()), dialog, SLOT(deleteLater()));
    QMetaObject::invokeMethod(dialog, "open");
    return dialog;
}

} // namespace tuvek
