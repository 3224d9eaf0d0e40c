#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

namespace tuvek {

// State and logic of the sign-up screen: the fields, the four chosen subjects in the order of choice, the
// six checks, the submission and its confirmation.
class SignupBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString fullName MEMBER _fullName NOTIFY fieldsChanged)
    Q_PROPERTY(QString phone MEMBER _phone NOTIFY fieldsChanged)
    Q_PROPERTY(QString examYear MEMBER _examYear NOTIFY fieldsChanged)
    Q_PROPERTY(QString password MEMBER _password NOTIFY fieldsChanged)
    Q_PROPERTY(QString confirmPassword MEMBER _confirmPassword NOTIFY fieldsChanged)
    Q_PROPERTY(bool obscured READ obscured WRITE setObscured NOTIFY obscuredChanged)
    Q_PROPERTY(QStringList subjects READ subjects CONSTANT)
    Q_PROPERTY(QStringList selected READ selected NOTIFY selectedChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectedChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    static constexpr int kSubjectCount = 4;

    explicit SignupBackend(QObject *parent = nullptr);

    // The twelve subjects offered, in display order.
    static QStringList subjects();
    // The first failing check's message, or the empty text when all six pass.
    static QString validate(const QString &fullName, const QString &phone, const QString &password,
                            const QString &confirmPassword, int selectedCount, const QString &examYear);

    bool obscured() const { return _obscured; }
    void setObscured(bool obscured);
    QStringList selected() const { return _selected; }
    int selectedCount() const { return int(_selected.size()); }
    bool submitting() const { return _submitting; }
    QString error() const { return _error; }

    Q_INVOKABLE bool isSelected(const QString &subject) const { return _selected.contains(subject); }
    // Deselects a chosen subject; chooses another unless four are chosen (then `notice` is emitted).
    Q_INVOKABLE void toggleSubject(const QString &subject);
    Q_INVOKABLE void toggleObscured() { setObscured(!_obscured); }
    Q_INVOKABLE void submit();
    // The confirmation dialog was closed: continue to the home screen.
    Q_INVOKABLE void confirmationClosed();

Q_SIGNALS:
    void fieldsChanged();
    void obscuredChanged();
    void selectedChanged();
    void submittingChanged();
    void errorChanged();
    // A transient notice to show for four seconds.
    void notice(const QString &text);
    // The account is active: show the confirmation dialog, then call confirmationClosed().
    void registered();

private:
    QCoro::Task<> _submit();
    void _setSubmitting(bool submitting);
    void _setError(const QString &error);

    QString _fullName;
    QString _phone;
    QString _examYear = QStringLiteral("2026");
    QString _password;
    QString _confirmPassword;
    bool _obscured = true;
    QStringList _selected;
    bool _submitting = false;
    bool _awaitingConfirmation = false;
    QString _error;
};

} // namespace tuvek
