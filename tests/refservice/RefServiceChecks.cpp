/*
 * Helpers for the reference service's tests. typeProblems checks JSON value types against a table
 * of type names and backs the CHECK_TYPES macro. loadBank reads the sample bank's answer key, and
 * answer and progress build request bodies. checkStartReply and checkPack assert the shape of
 * replies with QTest macros, so a failed check returns from the helper and not from the calling
 * test.
 */
#include "RefServiceChecks.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>

namespace tuvek::test {

// A key passes if any of its "|" alternatives matches. A missing key yields an undefined value,
// which matches no type, so it is reported; "null" accepts only an explicit JSON null.
QString typeProblems(const QJsonObject &o, std::initializer_list<std::pair<const char *, const char *>> expected)
{
    QStringList problems;
    for (const auto &[key, types] : expected) {
        const QJsonValue v = o.value(QLatin1String(key));
        bool okay = false;
        for (const QString &t : QString::fromLatin1(types).split(u'|')) {
            // "int" accepts a JSON number only when it round-trips through toInteger: 3.0 passes,
            // but 3.5 fails because toInteger does not give back 3.5.
            okay = okay || (t == "str" && v.isString()) || (t == "num" && v.isDouble()) || (t == "bool" && v.isBool())
                || (t == "obj" && v.isObject()) || (t == "arr" && v.isArray()) || (t == "null" && v.isNull())
                || (t == "int" && v.isDouble() && v.toDouble() == double(v.toInteger()));
        }
        // Each problem shows the actual value wrapped as {"v":…}, so strings, numbers and objects
        // print alike, e.g. id should be int but is {"v":"7"}.
        if (!okay)
            problems << QStringLiteral("%1 should be %2 but is %3").arg(key, types,
                                                                          QString::fromUtf8(QJsonDocument(QJsonObject{{"v", v}}).toJson(QJsonDocument::Compact)));
    }
    // The problems are joined with "; ", and an empty result means every key matched, which is
    // what CHECK_TYPES tests.
    return problems.join("; ");
}

BankKey loadBank()
{
    // The path is rooted at the TUVEK_SOURCE_DIR environment variable. If the file can't be
    // opened, an empty key is returned without any error.
    QFile f(qEnvironmentVariable("TUVEK_SOURCE_DIR") + "/refservice/bank/bank.json");
    BankKey b;
    if (!f.open(QIODevice::ReadOnly))
        return b;
    // An id that is not an integer is stored as 0. A question without correct_answer maps to an
    // empty letter, which the key treats as not scored.
    for (const auto &v : QJsonDocument::fromJson(f.readAll()).object().value("questions").toArray())
        b.key.insert(v.toObject().value("id").toInt(), v.toObject().value("correct_answer").toString());
    return b;
}

// The result always differs from the input: "A" gives "B", and any other text, the empty one
// included, gives "A".
QString wrongLetter(const QString &right) { return right == "A" ? "B" : "A"; }

QJsonObject answer(int id, const QString &letter, const QString &at)
{
    return {{"question_id", id}, {"answer", letter}, {"client_answered_at", at}};
}

// The body has session_id, answers and a position object holding subject, question_index and
// subjects_completed.
QJsonObject progress(const QString &session, const QJsonArray &answers, const QString &subject, int index,
                     const QStringList &completed)
{
    return {{"session_id", session}, {"answers", answers},
            {"position", QJsonObject{{"subject", subject}, {"question_index", index},
                                     {"subjects_completed", QJsonArray::fromStringList(completed)}}}};
}

void checkStartReply(const QJsonObject &r)
{
    // message and is_guest may be null but must be present.
    CHECK_TYPES(r, {{"success", "bool"}, {"session_id", "str"}, {"question", "obj"}, {"pack", "obj"}, {"local", "obj"},
                    {"message", "str|null"}, {"is_guest", "bool|null"}});
    QCOMPARE(r.value("success"), QJsonValue(true));
    CHECK_TYPES(r.value("question").toObject(),
                {{"subject", "str"}, {"subject_names", "arr"}, {"mode", "str"}, {"question_number", "int"},
                 {"exam_duration_minutes", "int"}, {"session_started_at", "str"}, {"server_now", "str"}});
    const QJsonObject local = r.value("local").toObject();
    CHECK_TYPES(local, {{"session_id", "str"}, {"current_subject", "str"}, {"subject_order", "arr"},
                        {"subjects_completed", "arr"}, {"current_question_index", "int"}, {"mode", "str"},
                        {"clock", "obj"}, {"answers", "obj"}});
    CHECK_TYPES(local.value("clock").toObject(),
                {{"session_started_at", "str"}, {"server_now", "str"}, {"exam_duration_minutes", "int"}});
    // server_now must parse as ISO 8601 with milliseconds, not merely be a string.
    QVERIFY(QDateTime::fromString(local.value("clock").toObject().value("server_now").toString(), Qt::ISODateWithMs).isValid());
}

void checkPack(const QJsonObject &pack, const QString &subject, bool reveal)
{
    CHECK_TYPES(pack, {{"subject", "str"}, {"questions", "arr"}});
    QCOMPARE(pack.value("subject").toString(), subject);
    QVERIFY(!pack.value("questions").toArray().isEmpty());
    for (const auto &v : pack.value("questions").toArray()) {
        const QJsonObject q = v.toObject();
        CHECK_TYPES(q, {{"id", "int"}, {"question_text", "str"}, {"options", "obj"}, {"has_images", "obj"}});
        // keys() comes back sorted, so this requires exactly the four letters A to D, with no
        // extra or missing option.
        QCOMPARE(q.value("options").toObject().keys(), (QStringList{"A", "B", "C", "D"}));
        // Without reveal, neither the answer nor the explanation may appear. With reveal, an
        // explanation string is required, but correct_answer stays optional.
        if (!reveal)
            QVERIFY(!q.contains("correct_answer") && !q.contains("explanation"));
        else
            CHECK_TYPES(q, {{"explanation", "str"}});
        // A correct_answer, when given, must name one of the option keys.
        if (q.contains("correct_answer"))
            QVERIFY(q.value("options").toObject().contains(q.value("correct_answer").toString()));
    }
}

// An unreadable file and an empty one both give empty bytes.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace tuvek::test
