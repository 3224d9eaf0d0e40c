#include "features/info/SupportBackend.h"

#include "core/AppSettings.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tuvek {

QString SupportBackend::phone()
{
    return AppSettings::instance().supportPhone;
}

void SupportBackend::copyNumber()
{
    QGuiApplication::clipboard()->setText(phone());
}

} // namespace tuvek
