/*
 * Loads the embedded sample bank once into a list of questions with an id index, answers lookups
 * by id, subject, year and practice set, and packs single questions as JSON for replies. A packed
 * question carries its answer and explanation only when asked to reveal them. Lookups by subject
 * and year scan the whole list in bank order; only lookup by id goes through the index. A missing
 * or damaged bank stops the program at first use rather than serving part of it. syntheticPack
 * builds a separate pack of generated sums from a seeded generator.
 */
#include "Bank.h"

#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace tuvek::refservice {

namespace {

bool hasImage(const QString &text)
{
    // Matches a Markdown image such as ![chart](a.png) or an <img tag in any letter case; plain
    // text, and HTML without an image, give false. The pattern is compiled once, on the first
    // call.
    static const QRegularExpression re(QStringLiteral(R"(!\[[^\]]*\]\([^)]+\)|<img\b)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(text).hasMatch();
}

} // namespace

const Bank &Bank::instance()
{
    // A function-local static: the bank is built on the first call and then shared, and being
    // const it never changes, so the pointers question() hands out stay valid for the program's
    // life.
    static const Bank bank;
    return bank;
}

Bank::Bank()
{
    QFile f(QStringLiteral(":/refservice/bank/bank.json"));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "[RefService] The sample bank is missing.\n");
        std::abort();
    }
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    for (const auto &s : root.value("subjects").toArray())
        m_subjects << s.toString();
    const QJsonObject demo = root.value("demo").toObject();
    m_demoSubject = demo.value("subject").toString();
    m_demoYear = demo.value("year").toInt();
    for (const auto &v : root.value("practice_sets").toArray()) {
        const QJsonObject o = v.toObject();
        m_sets.append({o.value("id").toInt(), o.value("name").toString(), o.value("description").toString()});
    }
    for (const auto &v : root.value("questions").toArray()) {
        const QJsonObject o = v.toObject();
        BankQuestion q;
        q.id = o.value("id").toInt();
        q.subject = o.value("subject").toString();
        q.year = o.value("year").toInt();
        q.text = o.value("question_text").toString();
        const QJsonObject opts = o.value("options").toObject();
        // Options are read in the fixed order A to D and other letters are ignored, so the check
        // below requires exactly these four letters.
        for (const QString &letter : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")})
            if (opts.contains(letter))
                q.options.append({letter, opts.value(letter).toString()});
        q.correctAnswer = o.value("correct_answer").toString();
        q.explanation = o.value("explanation").toString();
        for (const auto &s : o.value("practice_sets").toArray())
            q.practiceSets << s.toInt();
        // A missing or non-positive id, an empty subject, an option count other than four or a
        // repeated id aborts the whole load.
        if (q.id <= 0 || q.subject.isEmpty() || q.options.size() != 4 || m_byId.contains(q.id)) {
            std::fprintf(stderr, "[RefService] Sample bank question %d is damaged.\n", q.id);
            std::abort();
        }
        // The index recorded is the position the question is about to take, because the insert
        // comes before the append.
        m_byId.insert(q.id, int(m_questions.size()));
        m_questions.append(q);
    }
}

const BankQuestion *Bank::question(int id) const
{
    const auto it = m_byId.constFind(id);
    return it == m_byId.cend() ? nullptr : &m_questions.at(*it);
}

QList<int> Bank::yearsFor(const QString &subject) const
{
    QList<int> years;
    for (const auto &q : m_questions)
        if (q.subject == subject && !years.contains(q.year))
            years << q.year;
    // Example: questions from 2019, 2021 and 2019 give [2021, 2019].
    std::sort(years.begin(), years.end(), std::greater<int>());
    return years;
}

QList<int> Bank::questionIds(const QString &subject, int year) const
{
    QList<int> ids;
    for (const auto &q : m_questions)
        if (q.subject == subject && q.year == year)
            ids << q.id;
    return ids;
}

QList<int> Bank::setQuestionIds(const QString &subject, int setId) const
{
    QList<int> ids;
    for (const auto &q : m_questions)
        if (q.subject == subject && q.practiceSets.contains(setId))
            ids << q.id;
    return ids;
}

bool Bank::hasSet(int setId) const
{
    return std::any_of(m_sets.cbegin(), m_sets.cend(), [setId](const PracticeSet &s) { return s.id == setId; });
}

QJsonObject Bank::packQuestion(int id, bool reveal) const
{
    const BankQuestion *q = question(id);
    if (!q)
        return {};
    QJsonObject options;
    // The explanation's image flag is false whenever the explanation itself is withheld.
    QJsonObject images{{"question", hasImage(q->text)}, {"explanation", reveal && hasImage(q->explanation)}};
    for (const auto &[letter, text] : q->options) {
        options.insert(letter, text);
        images.insert("option_" + letter.toLower(), hasImage(text));
    }
    QJsonObject o{{"id", q->id}, {"question_text", q->text}, {"options", options}, {"has_images", images}};
    if (reveal) {
        if (!q->correctAnswer.isEmpty()) // an item without a key carries none, so nothing is judged
            o.insert("correct_answer", q->correctAnswer);
        o.insert("explanation", q->explanation);
    }
    return o;
}

QJsonObject syntheticPack(int count, quint32 seed)
{
    QRandomGenerator rng(seed);
    QJsonArray questions;
    static const char *const letters[] = {"A", "B", "C", "D"};
    for (int i = 0; i < count; ++i) {
        // Each operand is from 2 to 98. Example trace: a = 5, b = 7, key = 2 and step = 3 give
        // right = 12 and options A 6, B 9, C 12 and D 15, with C as the key.
        const int a = rng.bounded(2, 99), b = rng.bounded(2, 99);
        const int right = a + b;
        const int key = rng.bounded(4);
        const int step = 1 + rng.bounded(9); // one step per question keeps the four options distinct
        QJsonObject options;
        for (int k = 0; k < 4; ++k)
            options.insert(letters[k], QString::number(right + (k - key) * step));
        QString text = QStringLiteral("Synthetic question %1: what is %2 + %3?").arg(i + 1).arg(a).arg(b);
        // Every tenth question from the fourth on is wrapped in HTML, and every tenth from the
        // eighth on gets a leading image, which is the only case its has_images flag marks.
        if (i % 10 == 3)
            text = QStringLiteral("<p>%1</p><p>Give the <b>sum</b>.</p>").arg(text);
        if (i % 10 == 7)
            text = QStringLiteral("![](/static/bar-chart-scores.png)\n\n") + text;
        questions.append(QJsonObject{
            {"id", 900000 + i},
            {"question_text", text},
            {"options", options},
            {"correct_answer", letters[key]},
            {"explanation", QStringLiteral("%1 + %2 = %3.").arg(a).arg(b).arg(right)},
            {"has_images", QJsonObject{{"question", i % 10 == 7}, {"option_a", false}, {"option_b", false},
                                       {"option_c", false}, {"option_d", false}, {"explanation", false}}},
        });
    }
    return {{"subject", "Synthetic"}, {"questions", questions}};
}

} // namespace tuvek::refservice
