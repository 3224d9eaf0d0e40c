#include "Seed.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace tuvek::refservice {

void seedAccounts(Store &store)
{
    Candidate c;
    c.id = store.newCandidateId();
    c.telegramId = QStringLiteral("tg-%1").arg(c.id);
    c.fullName = QStringLiteral("Ada Okafor");
    c.phone = QString::fromLatin1(kSeedCandidatePhone);
    c.subjects = {"Use of English", "Mathematics", "Physics", "Chemistry"};
    c.examYear = 2026;
    c.status = QStringLiteral("active");
    c.password = PasswordHash::make(QString::fromLatin1(kSeedCandidatePassword));
    store.candidates().append(c);

    Marketer m;
    m.id = store.newMarketerId();
    m.name = QStringLiteral("Bola Adeyemi");
    m.phone = QString::fromLatin1(kSeedMarketerPhone);
    m.statusLabel = QStringLiteral("Active marketer");
    m.referralCode = referralCode(m.id);
    m.password = PasswordHash::make(QString::fromLatin1(kSeedMarketerPassword));
    m.totalPaid = 3000;
    const struct { const char *product, *date, *nature; double amount; } recent[] = {
        {"Full access (1 year)", "2026-11-28", "Direct", 1500},
        {"Full access (1 year)", "2026-11-20", "Direct", 1500},
        {"Referral of a marketer", "2026-11-14", "Indirect", 500},
        {"Exam pack", "2026-11-02", "Direct", 750.5},
        {"Full access (1 year)", "2026-10-21", "Direct", 1500},
        {"Exam pack", "2026-10-09", "Indirect", 250},
    };
    for (const auto &r : recent)
        m.recent.append(QJsonObject{{"product", r.product}, {"date", r.date}, {"nature", r.nature}, {"amount", r.amount}});
    store.marketers().append(m);
}

void seedDocuments(const QString &folder)
{
    QDir dir(folder);
    if (dir.exists())
        return;
    dir.mkpath(QStringLiteral("."));
    const struct { const char *name, *text; } docs[] = {
        {"UTME Syllabus - Use of English.txt",
         "UTME Use of English: outline for practice\n\n"
         "1. Comprehension and summary: passages, main ideas, the writer's purpose.\n"
         "2. Lexis and structure: synonyms, antonyms, sentence completion, idioms.\n"
         "3. Oral forms: vowels, consonants, stress and rhyme.\n"},
        {"UTME Syllabus - Mathematics.txt",
         "UTME Mathematics: outline for practice\n\n"
         "Number and numeration; algebra; geometry and trigonometry; calculus; statistics and probability.\n"},
        {"Study plan (8 weeks).txt",
         "Weeks 1-2: one subject a day, untimed with solutions.\n"
         "Weeks 3-6: mixed practice sets; review every missed question.\n"
         "Weeks 7-8: two timed examinations a week across all four subjects.\n"},
    };
    for (const auto &d : docs) {
        QFile f(dir.filePath(QString::fromUtf8(d.name)));
        if (f.open(QIODevice::WriteOnly))
            f.write(d.text);
    }
}

namespace {

QJsonArray makeMessages(int count, const QStringList &titles, const QString &body, const QDateTime &first)
{
    QJsonArray out;
    for (int i = 0; i < count; ++i)
        out.append(QJsonObject{{"id", i + 1},
                               {"title", titles.at(i % titles.size())},
                               {"message", body.arg(i + 1)},
                               {"sent_at", first.addSecs(qint64(i) * 36 * 3600).toString(Qt::ISODate)}});
    return out;
}

} // namespace

QJsonArray candidateMessages()
{
    return makeMessages(42,
                        {"Practice tip", "New questions added", "Weekly challenge", "Exam countdown",
                         "Review your mistakes"},
                        QStringLiteral("Message %1: keep a steady pace. Answer the questions you know first, "
                                       "then return to the hard ones before time runs out."),
                        QDateTime(QDate(2026, 9, 1), QTime(8, 30), Qt::UTC));
}

QJsonArray marketerMessages()
{
    return makeMessages(12, {"Commission paid", "New referral", "Marketer update"},
                        QStringLiteral("Marketer notice %1: your statement has been updated. "
                                       "Share your referral link to earn more."),
                        QDateTime(QDate(2026, 10, 1), QTime(10, 0), Qt::UTC));
}

} // namespace tuvek::refservice
