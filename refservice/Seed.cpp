/*
 * Builds the seed state of a new data folder: one candidate, that candidate's finished practice
 * history and one marketer with an earnings statement. seedAccounts adds the candidate first, so
 * its new id can own the sessions that seedHistory builds, and then adds the marketer. pastSession
 * expands each compact PastSession row into a full Session. It takes the question ids from the
 * bank's 2019 papers, so the bank must be loadable whenever seeding runs.
 */
#include "Seed.h"

#include "Bank.h"

#include <QDateTime>

#include <algorithm>

namespace tuvek::refservice {

namespace {

// Parses ISO 8601 text such as the started times below; text Qt cannot parse yields an invalid
// QDateTime.
QDateTime utc(const char *isoText) { return QDateTime::fromString(QString::fromLatin1(isoText), Qt::ISODate); }

// One finished session of the seed history.
struct PastSession
{
    const char *id;
    const char *mode;
    QStringList order;
    QStringList completed;        // subjects the candidate finished
    const char *started;          // UTC
    int minutes;                  // how long it ran
    // Applied per subject, rounding down.
    int answeredPercent;          // share of each subject's questions answered
    int correctPercent;           // share of the answered ones that are right
    // Copied into submittedEarly.
    bool early;
    // Also replaces the computed end time with the session's deadline.
    bool expired;
};

// Answers the first `answeredPercent` of each subject's questions, `correctPercent` of them right
// (spread evenly, so every subject scores about the same), one answer a minute apart.
Session pastSession(const PastSession &p, qint64 candidateId)
{
    const Bank &bank = Bank::instance();
    Session s;
    s.id = QString::fromLatin1(p.id);
    s.candidateId = candidateId;
    s.mode = QString::fromLatin1(p.mode);
    s.questionType = QStringLiteral("government");
    s.year = 2019;
    s.order = p.order;
    s.startedAt = utc(p.started);
    // Timed sessions get 120 minutes and every other mode none, whatever the row's minutes say.
    s.durationMinutes = s.timed() ? 120 : 0;
    // One running clock across all subjects, so answer stamps keep rising from one subject into
    // the next.
    QDateTime at = s.startedAt;
    for (const QString &subject : p.order) {
        const QList<int> ids = bank.questionIds(subject, 2019);
        s.packs.insert(subject, ids);
        // Integer division rounds down: a 40-question pack answers 30 questions at 75% and 24 at
        // 60%.
        const int answered = int(ids.size()) * p.answeredPercent / 100;
        for (int i = 0; i < answered; ++i) {
            const BankQuestion *q = bank.question(ids.at(i));
            // Each answer is stamped 20 seconds after the previous one.
            at = at.addSecs(20);
            // Answer i is right when floor((i+1)·p/100) steps up, so after n answers exactly
            // floor(n·p/100) are right, spread evenly. With p = 70 the first five come out wrong,
            // right, right, wrong, right.
            const bool right = (i + 1) * p.correctPercent / 100 != i * p.correctPercent / 100;
            const auto wrong = std::find_if(q->options.cbegin(), q->options.cend(),
                                            [&](const auto &o) { return o.first != q->correctAnswer; });
            // A wrong answer takes the first option whose letter differs from the key.
            const QString letter = right && !q->correctAnswer.isEmpty() ? q->correctAnswer : wrong->first;
            s.answers.insert(q->id, {letter, at.toString(Qt::ISODateWithMs)});
        }
    }
    // The session is left on its last subject, as though the candidate had moved through the whole
    // order.
    s.subject = p.order.last();
    s.completedSubjects = p.completed;
    s.completed = true;
    // The end is the row's minutes plus 32 seconds after the start; 104 minutes gives 6272
    // seconds.
    s.endedAt = s.startedAt.addSecs(qint64(p.minutes) * 60 + 32);
    s.submittedEarly = p.early;
    s.timeExpired = p.expired;
    // An expired session ends at its deadline instead, overriding the value above.
    if (p.expired)
        s.endedAt = s.deadline();
    return s;
}

void seedHistory(Store &store, qint64 candidateId)
{
    // Shared by the two timed rows; the third completes only the first two subjects.
    const QStringList four{"Use of English", "Mathematics", "Physics", "Chemistry"};
    const PastSession past[] = {
        {"ps_seed0001", "timed", four, four, "2026-11-21T09:00:00Z", 104, 100, 70, false, false},
        {"ps_seed0002", "untimed", {"Mathematics"}, {}, "2026-11-25T16:10:00Z", 38, 60, 60, true, false},
        {"ps_seed0003", "timed", four, {"Use of English", "Mathematics"}, "2026-12-02T18:00:00Z", 120, 75, 55,
         false, true},
    };
    // Appended in row order, which is also start order, oldest first.
    for (const PastSession &p : past)
        store.sessions().append(pastSession(p, candidateId));
}

void seedMarketer(Store &store)
{
    Marketer m;
    // The id is taken first because the referral code below is derived from it.
    m.id = store.newMarketerId();
    m.name = QStringLiteral("Bola Adeyemi");
    m.phone = QString::fromLatin1(kSeedMarketerPhone);
    m.statusLabel = QStringLiteral("Active marketer");
    m.referralCode = referralCode(m.id);
    m.password = PasswordHash::make(QString::fromLatin1(kSeedMarketerPassword));
    // A fixed figure, not summed from the statement rows below.
    m.totalPaid = 5000;
    // Newest first. Direct: the marketer's own sales; indirect: a recruited marketer's sales and joining.
    const struct { const char *product, *date, *nature; double amount; } recent[] = {
        {"Full access (1 year)", "2026-12-12", "Direct", 1500},
        {"Exam pack", "2026-12-08", "Direct", 750.5},
        {"Sale by a recruited marketer", "2026-12-05", "Indirect", 300},
        {"Full access (1 year)", "2026-11-28", "Direct", 1500},
        {"Full access (1 year)", "2026-11-20", "Direct", 1500},
        {"Referral of a marketer", "2026-11-14", "Indirect", 500},
        {"Exam pack", "2026-11-02", "Direct", 750.5},
        {"Sale by a recruited marketer", "2026-10-27", "Indirect", 150},
        {"Full access (1 year)", "2026-10-21", "Direct", 1500},
        {"Exam pack", "2026-10-09", "Indirect", 250},
    };
    // Each row becomes a JSON object with the keys product, date, nature and amount, in the
    // table's newest-first order.
    for (const auto &r : recent)
        m.recent.append(QJsonObject{{"product", r.product}, {"date", r.date}, {"nature", r.nature}, {"amount", r.amount}});
    store.marketers().append(m);
}

} // namespace

void seedAccounts(Store &store)
{
    Candidate c;
    c.id = store.newCandidateId();
    // An id of 7 gives "tg-7".
    c.telegramId = QStringLiteral("tg-%1").arg(c.id);
    c.fullName = QStringLiteral("Ada Okafor");
    c.phone = QString::fromLatin1(kSeedCandidatePhone);
    c.subjects = {"Use of English", "Mathematics", "Physics", "Chemistry"};
    c.examYear = 2026;
    c.status = QStringLiteral("active");
    // Only the hash is stored, never the plain password.
    c.password = PasswordHash::make(QString::fromLatin1(kSeedCandidatePassword));
    store.candidates().append(c);
    // Runs after the append so the sessions carry an id that already exists in the store.
    seedHistory(store, c.id);
    seedMarketer(store);
}

} // namespace tuvek::refservice
