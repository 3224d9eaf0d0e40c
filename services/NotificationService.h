#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

namespace tuvek {

// The push-message facade. On the desktop push messages are off: the interface stays so that the
// message bells and the marketer dashboard can listen, but nothing is ever delivered.
class NotificationService : public QObject
{
    Q_OBJECT
public:
    static NotificationService &instance();

    // Writes the diagnostic line that push is off; nothing else.
    void init();
    // Registers the device for push messages: completes at once without effect here.
    QCoro::Task<> registerToken();

signals:
    // New messages may have arrived. Never emitted on this platform; listeners must not rely on it.
    void incoming();

private:
    NotificationService() = default;
};

} // namespace tuvek
