// Fuzz target: the preferences file (the outbox, the guest key and the message markers live in it) as any
// bytes on disk: reading never crashes, and a value written afterwards reads back.
#include "FuzzInput.h"

#include "core/Preferences.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    QFile::remove(path + QStringLiteral(".damaged"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(tuvek::fuzz::bytes(data, size));
    }
    tuvek::Preferences prefs(path);
    (void)prefs.getString(QStringLiteral("practice_outbox_v1"));
    (void)prefs.getString(QStringLiteral("demo_guest_session_key"));
    prefs.setString(QStringLiteral("inbox_last_seen_id"), QStringLiteral("42"));
    if (tuvek::Preferences(path).getString(QStringLiteral("inbox_last_seen_id")) != QStringLiteral("42"))
        __builtin_trap(); // a damaged file must never stop new values from being kept
    return 0;
}
