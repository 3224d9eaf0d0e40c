#pragma once

// Checks shared by the reference service's tests.
#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTest>

#include <initializer_list>
#include <utility>

namespace tuvek::test {

// Checks JSON types by key. Types: str, int, num, bool, obj, arr, null; alternatives with "|".
// Returns the problems found, or an empty text.
QString typeProblems(const QJsonObject &o, std::initializer_list<std::pair<const char *, const char *>> expected);

#define CHECK_TYPES(obj, ...)                                                                                          \
    do {                                                                                                               \
        const QString p_ = tuvek::test::typeProblems(obj, __VA_ARGS__);                                                \
        QVERIFY2(p_.isEmpty(), qPrintable(p_));                                                                        \
    } while (0)

struct BankKey
{
    QHash<int, QString> key;          // question id -> correct letter (empty: not scored)
};

// The answer key of the sample bank in the source tree.
BankKey loadBank();

QString wrongLetter(const QString &right);
QJsonObject answer(int id, const QString &letter, const QString &at);
QJsonObject progress(const QString &session, const QJsonArray &answers, const QString &subject, int index,
                     const QStringList &completed);

void checkStartReply(const QJsonObject &r);
void checkPack(const QJsonObject &pack, const QString &subject, bool reveal);

QByteArray readFile(const QString &path);

} // namespace tuvek::test
