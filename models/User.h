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
    Q_PROPERTY(qint64 id READ getId CONSTANT)
    Q_PROPERTY(QString telegramId READ getTelegramId CONSTANT)
    Q_PROPERTY(QString fullName READ getFullName CONSTANT)
    Q_PROPERTY(QString phoneNumber READ phoneNumberText CONSTANT)
    Q_PROPERTY(QStringList subjectCombination READ getSubjectCombination CONSTANT)
    Q_PROPERTY(int examYear READ getExamYear CONSTANT)
    Q_PROPERTY(QString status READ getStatus CONSTANT)
    Q_PROPERTY(bool isMarketer READ getIsMarketer CONSTANT)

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

    qint64 getId() const { return id; }
    QString getTelegramId() const { return telegramId; }
    QString getFullName() const { return fullName; }
    QString phoneNumberText() const { return phoneNumber.value_or(QString()); }
    QStringList getSubjectCombination() const { return subjectCombination; }
    int getExamYear() const { return examYear; }
    QString getStatus() const { return status; }
    bool getIsMarketer() const { return isMarketer; }
};

} // namespace tuvek

Q_DECLARE_METATYPE(tuvek::User)
