#pragma once

#include "core/MessageError.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <optional>

namespace tuvek {

class PreferencesException : public MessageError
{
public:
    using MessageError::MessageError;
};

// The plain preferences store: text values by key, in one file. Every write replaces the file atomically
// and durably (new file, flushed to disk, renamed), so a crash leaves the old or the new content. A write
// is visible to the very next read; a failed write changes nothing. A damaged file reads as empty. Write
// failures throw.
// Threads: any thread may read and write (the practice outbox writes from its worker thread). Writes
// are one at a time; a read never waits for a write's disk work, and sees what is on disk.
class Preferences
{
public:
    explicit Preferences(QString filePath);

    // The process-wide store in the app's data folder.
    static Preferences *instance();
    static void setInstance(Preferences *preferences);

    std::optional<QString> getString(const QString &key) const;
    void setString(const QString &key, const QString &value);
    void remove(const QString &key);
    QString filePath() const;

    // The file in the app's data folder used by instance().
    static QString defaultFilePath();

private:
    void load();
    void store(const QHash<QString, QString> &values);

    QString m_filePath;
    mutable QMutex m_valuesMutex;  // guards m_values; held only to read or swap it
    QMutex m_writeMutex;           // one write (change + disk) at a time
    QHash<QString, QString> m_values;
};

} // namespace tuvek
