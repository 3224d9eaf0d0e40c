#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

namespace tuvek {

// The signed-in candidate as the server describes them. Immutable value.
struct User {
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString telegramId MEMBER telegramId CONSTANT)
    Q_PROPERTY(QString fullName MEMBER fullName CONSTANT)
    Q_PROPERTY(QString phoneNumber READ phoneNumberText CONSTANT)
    Q_PROPERTY(QStringList subjectCombination MEMBER subjectCombination CONSTANT)
    Q_PROPERTY(int examYear MEMBER examYear CONSTANT)
    Q_PROPERTY(QString status MEMBER status CONSTANT)
    Q_PROPERTY(bool isMarketer MEMBER isMarketer CONSTANT)

public:
    qint64 id = 0;
    QString telegramId;
    QString fullName;
    std::optional<QString> phoneNumber;
    QStringList subjectCombination;
    int examYear = 0;
    QString status;
    bool isMarketer = false;

    // Throws DecodeError when a value has the wrong type. `is_marketer` is true only for the JSON true;
    // subjects are taken in their text form.
    static User fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    bool operator==(const User &) const = default;

    // The phone number for QML: the empty text when there is none.
    QString phoneNumberText() const { return phoneNumber.value_or(QString()); }
};

} // namespace tuvek

Q_DECLARE_METATYPE(tuvek::User)
