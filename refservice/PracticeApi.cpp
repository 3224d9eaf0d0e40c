/*
 * Runs practice sessions for candidates and guests. catalog lists what can be practised. start
 * (for candidates) and demo (for guests) build a Session from the question bank and pass it to
 * begin, which stores it. current and pack read the owner's open session, and sync merges answers
 * and position into it. finish merges the same kind of body and then closes the session. review
 * lists the wrong and unanswered questions of the owner's last finished session. Sessions live in
 * the store and are found, touched and closed through m_sessions; handlers that change one call
 * persist before replying. Invalid choices by the client come back as 200 refusals, not error
 * statuses.
 */
#include "PracticeApi.h"

#include "Bank.h"
#include "SessionJson.h"
#include "Transport.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace tuvek::refservice {

namespace {

const QList<QPair<QString, QString>> &modes()
{
    // The only mode keys that start and demo accept, with the labels catalog sends, in the order
    // catalog lists them.
    static const QList<QPair<QString, QString>> m{{"timed", "Timed"},
                                                  {"untimed", "Untimed (with solutions)"},
                                                  {"untimed_solution", "Untimed (no solutions)"}};
    return m;
}

bool isMode(const QString &key)
{
    // Compares only the key, exactly, so a label such as "Timed" is not accepted as a mode.
    return std::any_of(modes().cbegin(), modes().cend(), [&](const auto &m) { return m.first == key; });
}

// An answer time as microseconds on a time line: the client's local time without a zone as written,
// with any fraction; a time with a zone (Z or an offset) as its UTC reading. None for anything else.
std::optional<qint64> answerTime(const QString &text)
{
    // Capture groups: 1 to 3 are the date, 4 and 5 the hour and minute, 6 the optional seconds, 7
    // the optional fraction digits and 8 the optional zone. A space may stand in place of the T,
    // and surrounding whitespace is allowed.
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{4})-(\d\d)-(\d\d)[T ](\d\d):(\d\d)(?::(\d\d)(?:[.,](\d+))?)?(Z|z|[+-]\d\d(?::?\d\d)?)?\s*$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // A missing seconds group reads as 0, so "2026-05-01 10:00" means 10:00:00. Out-of-range
    // fields such as month 13 or hour 25 fail the validity check below.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // Seconds counted from 1970-01-01 with the clock reading as written. Dates before 1970 give
    // negative values, which still compare correctly.
    qint64 seconds = QDate(1970, 1, 1).daysTo(date) * 86400 + time.msecsSinceStartOfDay() / 1000;
    const QString zone = m.captured(8);
    // Only an offset is longer than one character, so "Z" or "z" leaves the reading unchanged.
    // Example: "+03:00" becomes "+0300", an offset of 10800 seconds, which is subtracted, so
    // 13:00+03:00 reads as 10:00. "-05" has no minutes, so 18000 seconds are added.
    if (zone.size() > 1) {
        const QString digits = QString(zone).remove(u':');
        const qint64 offset = digits.mid(1, 2).toInt() * 3600 + digits.mid(3, 2).toInt() * 60;
        seconds -= zone.startsWith(u'-') ? -offset : offset;
    }
    // The fraction becomes microseconds from its first six digits, padded on the right with zeros.
    // ".5" gives 500000, ".1234567" gives 123456, and no fraction gives 0.
    return seconds * 1000000 + m.captured(7).left(6).leftJustified(6, u'0').toLongLong();
}

// Whether an answer given at `incoming` is later than the one held, given at `held`. Compared as times
// (2026-05-01T10:00:00.5 is later than 2026-05-01T10:00:00.123); a held time that is no time loses to
// one that is; between two texts that are no times, the text order decides, as before.
bool later(const QString &incoming, const QString &held)
{
    // Three cases. If both texts parse, their microseconds are compared. If only one parses, it
    // wins. If neither parses, plain text comparison decides.
    const std::optional<qint64> a = answerTime(incoming), b = answerTime(held);
    if (a && b)
        return *a > *b;
    if (a || b)
        return bool(a);
    return incoming > held;
}

} // namespace

void PracticeApi::addRoutes(Routes &routes)
{
    routes.add("GET", "/app/v1/catalog/meta", this, &PracticeApi::catalog);
    routes.add("POST", "/app/v1/practice/start", this, &PracticeApi::start);
    routes.add("POST", "/app/v1/practice/demo", this, &PracticeApi::demo);
    routes.add("GET", "/app/v1/practice/current", this, &PracticeApi::current);
    routes.add("GET", "/app/v1/practice/pack", this, &PracticeApi::pack);
    routes.add("POST", "/app/v1/practice/sync", this, &PracticeApi::sync);
    // The three final submissions differ only on the client's side; the service closes the session
    // and records whether it ended early or on time.
    for (const char *path : {"/app/v1/practice/submit", "/app/v1/practice/done", "/app/v1/practice/force-submit"})
        routes.add("POST", path, this, &PracticeApi::finish);
    routes.add("GET", "/app/v1/practice/review", this, &PracticeApi::review);
}

Reply PracticeApi::catalog(const Request &)
{
    const Bank &bank = Bank::instance();
    QJsonObject years;
    // years_by_subject maps each bank subject to its years, in the order yearsFor returns them.
    for (const QString &s : bank.subjects()) {
        QJsonArray list;
        for (int y : bank.yearsFor(s))
            list.append(y);
        years.insert(s, list);
    }
    QJsonArray sets;
    for (const auto &s : bank.practiceSets())
        sets.append(QJsonObject{{"id", s.id}, {"name", s.name},
                                {"description", s.description.isEmpty() ? QJsonValue() : QJsonValue(s.description)}});
    QJsonArray modeList;
    for (const auto &[key, label] : modes())
        modeList.append(QJsonObject{{"key", key}, {"label", label}});
    return ok({{"subjects", QJsonArray::fromStringList(bank.subjects())}, {"years_by_subject", years},
               {"practice_sets", sets}, {"modes", modeList}});
}

Reply PracticeApi::begin(Session s, const QString &guestKey)
{
    // Both timestamps start at the same moment. The session is stored and persisted before its
    // JSON is built.
    s.startedAt = m_context.now();
    s.touchedAt = s.startedAt;
    m_context.store().sessions().append(s);
    m_context.store().changed(Store::Record::Session, s.id);
    m_context.persist();
    QJsonObject o = openSessionJson(s, m_context.now());
    o.insert("message", "Practice started.");
    // Only demo passes a key. This reply is the only place the raw guest key is handed out,
    // because the store keeps only its digest.
    if (!guestKey.isEmpty())
        o.insert("session_key", guestKey);
    return ok(o);
}

Reply PracticeApi::start(const Request &req)
{
    Reply err;
    // Only a signed-in candidate can start a session. Otherwise err holds the reply that identity
    // produced.
    Candidate *c = m_identity.candidate(req, &err);
    if (!c)
        return err;
    QJsonObject body;
    if (!bodyObject(req, &body, &err))
        return err;
    const Bank &bank = Bank::instance();
    const QString mode = body.value("mode").toString();
    const QString subject = body.value("subject").toString();
    const QString type = body.value("question_type").toString();
    // Checks run in order: mode, subject, question type, then the year for past questions or the
    // practice set for practice sets. The first failure is refused. The year must be a whole JSON
    // number, and the practice set must exist in the bank.
    if (!isMode(mode))
        return refusal("invalid_request", QStringLiteral("Choose a practice mode."));
    if (!bank.subjects().contains(subject))
        return refusal("no_questions", QStringLiteral("No questions are available for %1 yet.").arg(subject));
    if (type != QLatin1String("government") && type != QLatin1String("practice"))
        return refusal("invalid_request", QStringLiteral("Choose past questions or a practice set."));
    const bool government = type == QLatin1String("government");
    const QJsonValue year = body.value("year"), setId = body.value("practice_set_id");
    if (government && !isInteger(year))
        return refusal("invalid_request", QStringLiteral("Choose a year."));
    if (!government && (!isInteger(setId) || !bank.hasSet(setId.toInt())))
        return refusal("invalid_request", QStringLiteral("Choose a practice set."));
    // A candidate can have only one open session. The owner is the candidate's id with no guest
    // digest.
    if (m_sessions.open({c->id, {}}))
        return refusal("active_session", QStringLiteral("You already have an unfinished practice session."));

    // A timed examination covers four subjects: the chosen one first, then the candidate's others.
    QStringList order{subject};
    // A timed session adds up to three more subjects: first the candidate's own subjects, then the
    // bank's, skipping any subject the bank lacks and any duplicate. Example: Physics chosen,
    // candidate subjects Chemistry, Physics and Biology: the order becomes Physics, Chemistry,
    // Biology and then the first remaining bank subject. Other modes keep only the chosen subject.
    if (mode == QLatin1String("timed")) {
        for (const QString &s : c->subjects + bank.subjects())
            if (order.size() < 4 && bank.subjects().contains(s) && !order.contains(s))
                order << s;
    }
    Session s;
    for (const QString &sub : std::as_const(order)) {
        QList<int> ids = government ? bank.questionIds(sub, year.toInt()) : bank.setQuestionIds(sub, setId.toInt());
        // For past questions, an added subject with nothing for the chosen year falls back to its
        // first listed year. The chosen subject has no fallback and is refused when it is empty.
        // Subjects that are still empty are dropped, so s.order can end up shorter than order.
        if (ids.isEmpty() && government && sub != subject && !bank.yearsFor(sub).isEmpty())
            ids = bank.questionIds(sub, bank.yearsFor(sub).first());
        if (ids.isEmpty() && sub == subject)
            return refusal("no_questions", government
                ? QStringLiteral("No past questions are available for %1 in %2.").arg(subject).arg(year.toInt())
                : QStringLiteral("This practice set has no %1 questions.").arg(subject));
        if (!ids.isEmpty()) {
            s.order << sub;
            s.packs.insert(sub, ids);
        }
    }
    // 8 random bytes give 16 hex characters after "ps_".
    s.id = QStringLiteral("ps_") + randomHex(8);
    s.candidateId = c->id;
    s.mode = mode;
    s.questionType = type;
    // The field that does not apply to the question type is stored as 0.
    s.year = government ? year.toInt() : 0;
    s.practiceSetId = government ? 0 : setId.toInt();
    s.subject = subject;
    // Untimed modes get a duration of 0. Timed sessions take their minutes from the options.
    s.durationMinutes = mode == QLatin1String("timed") ? m_context.options().examMinutes : 0;
    return begin(s, {});
}

Reply PracticeApi::demo(const Request &req)
{
    QJsonObject body;
    Reply err;
    if (!bodyObject(req, &body, &err))
        return err;
    const QString mode = body.value("mode").toString();
    if (!isMode(mode))
        return refusal("invalid_request", QStringLiteral("Choose a demo mode."));
    QHash<QString, QDateTime> &guestKeys = m_context.store().guestKeys();
    // Request header names are stored in lower case, so this reads a header "X-Demo-Session" under
    // any capitalisation.
    QString key = QString::fromUtf8(req.headers.value("x-demo-session")).trimmed();
    // A known key that already has an open demo is refused. A known key without one is reused. An
    // unknown or missing key is replaced by a fresh one.
    if (!key.isEmpty() && guestKeys.contains(Store::digest(key))) {
        if (m_sessions.open({0, Store::digest(key)}))
            return refusal("active_session", QStringLiteral("You already have an unfinished demo. Resume it to continue."));
    } else {
        key = randomHex(24); // unknown or no key: hand out a fresh one
    }
    // Only the digest is stored. Re-inserting a known key updates its time to now.
    guestKeys.insert(Store::digest(key), m_context.now());
    m_context.store().changed(Store::Record::GuestKey, Store::digest(key));
    const Bank &bank = Bank::instance();
    Session s;
    s.id = QStringLiteral("ds_") + randomHex(8);
    s.guestKeyDigest = Store::digest(key);
    s.mode = mode;
    // A demo always uses past questions of the bank's single demo subject and demo year.
    s.questionType = QStringLiteral("government");
    s.year = bank.demoYear();
    s.order = {bank.demoSubject()};
    s.packs.insert(bank.demoSubject(), bank.questionIds(bank.demoSubject(), bank.demoYear()));
    s.subject = bank.demoSubject();
    s.durationMinutes = mode == QLatin1String("timed") ? m_context.options().demoMinutes : 0;
    return begin(s, key);
}

Session *PracticeApi::openTarget(const Request &req, Reply *refusalReply)
{
    const Owner owner = m_sessions.owner(req, false, refusalReply);
    // When the owner is not valid, owner has already set the reply that the caller returns.
    if (!owner.valid())
        return nullptr;
    Session *s = m_sessions.open(owner);
    if (!s)
        *refusalReply = refusal("no_active_session", QStringLiteral("There is no active practice session."));
    else
        m_sessions.touch(*s);
    return s;
}

Reply PracticeApi::current(const Request &req)
{
    Reply err;
    Session *s = openTarget(req, &err);
    if (!s)
        return err;
    QJsonObject o = openSessionJson(*s, m_context.now());
    // question_number is the stored 0-based index plus one. total_questions counts only the
    // current subject's pack.
    o.insert("session", QJsonObject{{"session_id", s->id}, {"is_completed", false}, {"subject", s->subject},
                                    {"question_number", s->index + 1},
                                    {"total_questions", int(s->packs.value(s->subject).size())}, {"mode", s->mode}});
    return ok(o);
}

Reply PracticeApi::pack(const Request &req)
{
    Reply err;
    Session *s = openTarget(req, &err);
    if (!s)
        return err;
    // Form-style "+" for a space is accepted too (no subject name holds a "+").
    const QString subject = req.query.queryItemValue("subject", QUrl::FullyDecoded).replace(u'+', u' ');
    // Only subjects that stayed in the session's order are accepted; subjects dropped at start are
    // unknown here.
    if (!s->order.contains(subject))
        return refusal("unknown_subject", QStringLiteral("'%1' is not part of this practice.").arg(subject));
    return ok({{"session_id", s->id}, {"pack", packJson(*s, subject)}});
}

int PracticeApi::mergeProgress(Session &s, const QJsonObject &body)
{
    int changed = 0;
    // Malformed entries are skipped without an error. An entry is skipped when question_id is not
    // a whole number, when answer or client_answered_at is not a string, when the question is in
    // no pack of this session or not in the bank, or when the letter is not one of its option
    // keys.
    for (const auto &v : body.value("answers").toArray()) {
        const QJsonObject a = v.toObject();
        const QJsonValue qid = a.value("question_id");
        const QString letter = a.value("answer").toString();
        const QString at = a.value("client_answered_at").toString();
        if (!isInteger(qid) || !a.value("answer").isString() || !a.value("client_answered_at").isString())
            continue;
        const int id = qid.toInt();
        const bool inSession = std::any_of(s.packs.cbegin(), s.packs.cend(), [id](const QList<int> &p) { return p.contains(id); });
        const BankQuestion *q = Bank::instance().question(id);
        if (!inSession || !q
            || std::none_of(q->options.cbegin(), q->options.cend(), [&](const auto &o) { return o.first == letter; }))
            continue;
        const auto it = s.answers.constFind(id);
        // Example: "B" is held at 10:00:00.123 and "C" arrives at 10:00:00.5. The new time is
        // later, so "C" replaces "B" and counts as one change. Sending the same pair again is not
        // later, so nothing changes.
        if (it != s.answers.cend() && !later(at, it->at))
            continue; // the same answer again, or an older one: the later answer time wins
        if (it == s.answers.cend() || it->letter != letter || it->at != at) {
            s.answers.insert(id, {letter, at});
            ++changed;
        }
    }
    const QJsonObject pos = body.value("position").toObject();
    // A missing or empty position leaves the stored position alone. A position that names a
    // subject outside the session is ignored in full.
    if (!pos.isEmpty()) {
        const QString subject = pos.value("subject").toString();
        if (s.order.contains(subject)) {
            const int size = int(s.packs.value(subject).size());
            // The index is clamped to 0 through size minus one, or to 0 for an empty pack.
            // Example: 57 in a 50-question pack becomes 49, a negative index becomes 0, and a
            // missing one reads as 0.
            const int index = std::clamp(pos.value("question_index").toInt(), 0, std::max(0, size - 1));
            QStringList completed;
            // The completed list keeps only subjects of this session, each once, in the order
            // sent. It replaces the held list rather than adding to it, so a subject left out is
            // no longer counted as completed.
            for (const auto &v : pos.value("subjects_completed").toArray())
                if (s.order.contains(v.toString()) && !completed.contains(v.toString()))
                    completed << v.toString();
            // A changed position counts as one change, however many of its three parts differ.
            if (subject != s.subject || index != s.index || completed != s.completedSubjects) {
                s.subject = subject;
                s.index = index;
                s.completedSubjects = completed;
                ++changed;
            }
        }
    }
    return changed;
}

Session *PracticeApi::progressTarget(const Request &req, QJsonObject *body, Reply *refusalReply)
{
    const Owner owner = m_sessions.owner(req, true, refusalReply);
    if (!owner.valid() || !bodyObject(req, body, refusalReply))
        return nullptr;
    // The session must belong to this owner. It may already be completed, which sync and finish
    // each check.
    Session *s = m_sessions.owned(owner, body->value("session_id").toString());
    if (!s) {
        *refusalReply = refusal("session_not_found", QStringLiteral("This practice session was not found."));
        return nullptr;
    }
    // A session that closeIfExpired closes is saved at once, before the caller reads s->completed.
    if (m_sessions.closeIfExpired(*s))
        m_context.persist();
    return s;
}

Reply PracticeApi::sync(const Request &req)
{
    Reply err;
    QJsonObject body;
    Session *s = progressTarget(req, &body, &err);
    if (!s)
        return err;
    if (s->completed)
        return refusal("session_completed", QStringLiteral("This practice session has already ended."),
                       {{"session_id", s->id}, {"results", resultsJson(*s)}});
    const int changed = mergeProgress(*s, body);
    // Only a real change updates touchedAt and writes to the store, so a repeated identical sync
    // saves nothing.
    if (changed > 0) {
        s->touchedAt = m_context.now();
        m_context.store().changed(Store::Record::Session, s->id);
        m_context.persist();
    }
    QJsonArray remaining;
    for (const QString &sub : std::as_const(s->order))
        if (!s->completedSubjects.contains(sub))
            remaining.append(sub);
    return ok({{"session_id", s->id}, {"changes", changed}, {"answers_held", int(s->answers.size())},
               {"completed_subjects", int(s->completedSubjects.size())}, {"total_subjects", int(s->order.size())},
               {"remaining_subjects", remaining}});
}

Reply PracticeApi::finish(const Request &req)
{
    Reply err;
    QJsonObject body;
    Session *s = progressTarget(req, &body, &err);
    if (!s)
        return err;
    if (s->completed)
        return ok({{"session_id", s->id}, {"already_submitted", true},
                   {"message", "This practice session was already submitted."}, {"results", resultsJson(*s)}});
    // Answers and position sent with the final submission are merged before the completed subjects
    // are checked.
    mergeProgress(*s, body);
    const bool expired = s->timed() && m_context.now() > s->deadline();
    const bool allDone = std::all_of(s->order.cbegin(), s->order.cend(),
                                     [&](const QString &sub) { return s->completedSubjects.contains(sub); });
    // Example: an untimed session with 2 of 4 subjects completed closes with early true and
    // expired false. A timed session past its deadline closes with early false and expired true,
    // even if it is incomplete.
    m_sessions.close(*s, !allDone && !expired, expired);
    m_context.persist();
    return ok({{"session_id", s->id}, {"message", "Your practice has been submitted."}, {"results", resultsJson(*s)}});
}

Reply PracticeApi::review(const Request &req)
{
    Reply err;
    const Owner owner = m_sessions.owner(req, false, &err);
    if (!owner.valid())
        return err;
    Session *s = m_sessions.lastFinished(owner);
    if (!s)
        return refusal("no_finished_session", QStringLiteral("There is no finished practice to review."));
    const Bank &bank = Bank::instance();
    QJsonArray items;
    int incorrect = 0, unanswered = 0;
    for (const QString &sub : std::as_const(s->order)) {
        for (int id : s->packs.value(sub)) {
            const BankQuestion *q = bank.question(id);
            // Questions missing from the bank or with no correct answer are skipped and counted in
            // neither total.
            if (!q || q->correctAnswer.isEmpty())
                continue;
            const auto a = s->answers.constFind(id);
            if (a != s->answers.cend() && a->letter == q->correctAnswer)
                continue;
            // "missed" means the question was answered wrongly; a question with no stored answer
            // counts as unanswered.
            const bool missed = a != s->answers.cend();
            (missed ? incorrect : unanswered)++;
            items.append(QJsonObject{
                {"question_id", id}, {"subject", sub}, {"question_text", q->text},
                {"options", bank.packQuestion(id, false).value("options")},
                {"user_answer", missed ? a->letter : QString()}, {"correct_answer", q->correctAnswer},
                {"explanation", q->explanation.isEmpty() ? QStringLiteral("No explanation available.") : q->explanation},
                {"status", missed ? "missed" : "unanswered"}});
        }
    }
    return ok({{"session_id", s->id},
               {"review", QJsonObject{{"session_id", s->id}, {"to_review_list", items},
                                      {"total_incorrect", incorrect}, {"total_unanswered", unanswered}}}});
}

} // namespace tuvek::refservice
