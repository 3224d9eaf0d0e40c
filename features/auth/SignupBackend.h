#pragma once

#include "features/auth/AuthFormBackend.h"

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

namespace tuvek {

// State and logic of the sign-up screen: the fields, the four chosen subjects in the order of choice, the
// six checks, the submission and its confirmation.
class SignupBackend : public AuthFormBackend
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString fullName MEMBER m_fullName NOTIFY fieldsChanged)
    Q_PROPERTY(QString phone MEMBER m_phone NOTIFY fieldsChanged)
    Q_PROPERTY(QString examYear MEMBER m_examYear NOTIFY fieldsChanged)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY fieldsChanged)
    Q_PROPERTY(QString confirmPassword MEMBER m_confirmPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QStringList subjects READ subjects CONSTANT)
    Q_PROPERTY(QStringList selected READ selected NOTIFY selectedChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectedChanged)
    Q_PROPERTY(QString selectionText READ selectionText NOTIFY selectedChanged)
    Q_PROPERTY(bool selectionComplete READ selectionComplete NOTIFY selectedChanged)

public:
    static constexpr int kSubjectCount = 4;

    explicit SignupBackend(QObject *parent = nullptr);

    // The twelve subjects offered, in display order.
    static QStringList subjects();
    // The first failing check's message, or the empty text when all six pass.
    static QString validate(const QString &fullName, const QString &phone, const QString &password,
                            const QString &confirmPassword, int selectedCount, const QString &examYear);

    QStringList selected() const { return m_selected; }
    int selectedCount() const { return int(m_selected.size()); }
    // The counter above the subjects: "Selected 2/4".
    QString selectionText() const;
    // Exactly four subjects are chosen (the counter turns green).
    bool selectionComplete() const { return selectedCount() == kSubjectCount; }

    Q_INVOKABLE bool isSelected(const QString &subject) const { return m_selected.contains(subject); }
    // Deselects a chosen subject; chooses another unless four are chosen (then `notice` is emitted).
    Q_INVOKABLE void toggleSubject(const QString &subject);
    Q_INVOKABLE void submit();
    // The confirmation dialog was closed: continue to the home screen.
    Q_INVOKABLE void confirmationClosed();

Q_SIGNALS:
    void fieldsChanged();
    void selectedChanged();
    // A transient notice to show for four seconds.
    void notice(const QString &text);
    // The account is active: show the confirmation dialog, then call confirmationClosed().
    void registered();

private:
    QCoro::Task<> _submit();

    QString m_fullName;
    QString m_phone;
    QString m_examYear = QStringLiteral("2026");
    QString m_password;
    QString m_confirmPassword;
    QStringList m_selected;
    bool m_awaitingConfirmation = false;
};

} // namespace tuvek
