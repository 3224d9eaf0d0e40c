#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tuvek {

// A whole number as the candidate typed it: surrounding white space ignored, an optional sign, decimal
// digits or hexadecimal ones after "0x". None for anything else (and for values beyond 64 bits).
std::optional<qint64> parseWholeNumber(const QString &text);

// The number field of the jump sheet: a question number within the current subject's 1..total.
class JumpSheetBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int total MEMBER m_total NOTIFY totalChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    using QObject::QObject;

    // The question number for `text`, or 0 with the error text set ("Enter a number between 1 and N").
    Q_INVOKABLE int questionFor(const QString &text);

    QString errorText() const { return m_errorText; }

Q_SIGNALS:
    void totalChanged();
    void errorTextChanged();

private:
    int m_total = 0;
    QString m_errorText;
};

} // namespace tuvek
