/*
 * Turns what the candidate types in the jump sheet into a question number: parseWholeNumber reads
 * signed decimal or 0x-hexadecimal text, and questionFor checks the result against the total,
 * keeping the error text in step.
 */
#include "features/practice/JumpSheetBackend.h"

namespace tuvek {

using namespace Qt::StringLiterals;

std::optional<qint64> parseWholeNumber(const QString &text)
{
    QStringView s = QStringView(text).trimmed();
    bool negative = false;
    if (!s.isEmpty() && (s.front() == u'+' || s.front() == u'-')) {
        negative = s.front() == u'-';
        s = s.mid(1);
    }
    int base = 10;
    // Needs a digit after the prefix: a bare "0x" stays decimal and then fails the digit check.
    if (s.size() > 2 && s.front() == u'0' && (s[1] == u'x' || s[1] == u'X')) {
        base = 16;
        s = s.mid(2);
    }
    if (s.isEmpty())
        return std::nullopt;
    for (QChar c : s) {
        const bool ok = base == 10 ? c.isDigit() && c.unicode() < 128 : QStringLiteral("0123456789abcdefABCDEF").contains(c);
        if (!ok)
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = s.toLongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    return negative ? -value : value;
}

int JumpSheetBackend::questionFor(const QString &text)
{
    const std::optional<qint64> n = parseWholeNumber(text);
    // With total 40, " 41" sets the error and returns 0; with total 0 no number passes.
    if (n && *n >= 1 && *n <= m_total) {
        if (!m_errorText.isEmpty()) {
            m_errorText.clear();
            Q_EMIT errorTextChanged();
        }
        return int(*n);
    }
    m_errorText = u"Enter a number between 1 and "_s + QString::number(m_total);
    Q_EMIT errorTextChanged();
    return 0;
}

} // namespace tuvek
