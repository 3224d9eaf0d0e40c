#pragma once

#include <QString>

// The values the preferences crash test writes: self-checking, so a torn value cannot pass.
namespace prefs_payload {

inline QString make(int n)
{
    const int length = 2000 + (n * 7919) % 6000;
    return QStringLiteral("n=%1;len=%2;").arg(n).arg(length) + QString(length, QChar(u'a' + n % 26)) + QStringLiteral(";end");
}

// The sequence number of a complete value, or -1.
inline int check(const QString &value)
{
    const int semi = value.indexOf(QLatin1Char(';'));
    if (!value.startsWith(QLatin1String("n=")) || semi < 0)
        return -1;
    bool ok = false;
    const int n = value.mid(2, semi - 2).toInt(&ok);
    return ok && n >= 0 && make(n) == value ? n : -1;
}

} // namespace prefs_payload
