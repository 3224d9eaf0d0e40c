/*
 * Runs a drill of missed questions. start takes items within maxItems and maxBytes and sets round
 * 1 to every item in order. answer and grade store an Outcome for the current item through record,
 * which also marks right answers as mastered. next walks the round, goes back to gaps, then opens
 * a round of the wrong ones, until every item is mastered. toJson and fromJson keep the whole
 * state, and fromJson refuses indices or a position that do not fit the items.
 */
#include "models/practice/Drill.h"

#include "models/practice/KeptSession.h"

#include <QJsonArray>
#include <QUuid>

#include <algorithm>

namespace tuvek {

using namespace Qt::StringLiterals;

namespace {

// Reuses KeptSession's cost by packing the item into a PackQuestion. The subject is appended to
// the explanation so its bytes count as well. correctAnswer and yourAnswer are not counted.
qint64 sizeOf(const DrillItem &item)
{
    PackQuestion q;
    q.questionText = item.questionText;
    q.options = item.options;
    q.explanation = item.explanation + item.subject;
    return KeptSession::sizeOf(q);
}

QJsonObject itemJson(const DrillItem &item)
{
    // Options are written as [letter, text] pairs in list order; a card gets no "options" key, and
    // itemOf reads that back as an empty list, so the item stays a card.
    QJsonObject json{{"subject"_L1, item.subject},
                     {"question_text"_L1, item.questionText},
                     {"correct_answer"_L1, item.correctAnswer},
                     {"explanation"_L1, item.explanation},
                     {"your_answer"_L1, item.yourAnswer}};
    if (!item.options.isEmpty()) {
        QJsonArray options;
        for (const PackOption &o : item.options)
            options.append(QJsonArray{o.letter, o.text});
        json.insert("options"_L1, options);
    }
    return json;
}

std::optional<DrillItem> itemOf(const QJsonObject &json)
{
    DrillItem item;
    item.subject = json.value("subject"_L1).toString();
    item.questionText = json.value("question_text"_L1).toString();
    item.correctAnswer = json.value("correct_answer"_L1).toString();
    item.explanation = json.value("explanation"_L1).toString();
    item.yourAnswer = json.value("your_answer"_L1).toString();
    for (const QJsonValue &v : json.value("options"_L1).toArray()) {
        const QJsonArray pair = v.toArray();
        // Each pair needs two elements and a non-empty text letter; the option text is read with
        // toString, so non-text gives "". One bad pair refuses the whole item.
        if (pair.size() != 2 || !pair.at(0).isString() || pair.at(0).toString().isEmpty())
            return std::nullopt;
        item.options.append(PackOption{pair.at(0).toString(), pair.at(1).toString()});
    }
    // An item with no correct answer is refused, and fromJson then refuses the whole drill.
    if (item.correctAnswer.isEmpty())
        return std::nullopt;
    return item;
}

QJsonArray intArray(const auto &values)
{
    QJsonArray array;
    for (int v : values)
        array.append(v);
    return array;
}

} // namespace

Drill Drill::start(QList<DrillItem> items, qint64 owner, QString sourceSessionId, QDateTime now)
{
    Drill d;
    d.m_id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    d.m_owner = owner;
    d.m_sourceSessionId = std::move(sourceSessionId);
    d.m_createdAt = now.toUTC();
    // Items are taken in the given order while both limits hold, and the first one that does not
    // fit stops the loop, so smaller items after it are dropped too. For example, items of 600
    // KiB, 500 KiB and 10 KiB keep only the first: 1024 − 600 leaves 424 KiB, and 500 > 424.
    qint64 budget = maxBytes;
    for (DrillItem &item : items) {
        const qint64 size = sizeOf(item);
        if (d.m_items.size() >= maxItems || size > budget)
            break;
        budget -= size;
        d.m_items.append(std::move(item));
    }
    // Round 1 is the order 0 to n−1. With no items the order is empty, and current() is then −1.
    for (int i = 0; i < d.m_items.size(); ++i)
        d.m_order.append(i);
    return d;
}

int Drill::current() const
{
    // Gives −1 whenever the position lies outside the round's order, for example in an empty
    // drill.
    return m_position >= 0 && m_position < m_order.size() ? m_order.at(m_position) : -1;
}

const DrillItem *Drill::currentItem() const
{
    const int i = current();
    return i < 0 ? nullptr : &m_items.at(i);
}

std::optional<Drill::Outcome> Drill::currentOutcome() const
{
    const auto it = m_answers.constFind(current());
    return it == m_answers.cend() ? std::nullopt : std::optional<Outcome>(*it);
}

void Drill::record(Outcome outcome)
{
    // Callers have already checked currentItem, so i is a real index here. Mastery is only ever
    // added, never removed.
    const int i = current();
    if (outcome.correct)
        m_mastered.insert(i);
    m_answers.insert(i, std::move(outcome));
}

bool Drill::answer(const QString &letter)
{
    const DrillItem *item = currentItem();
    // Refused when there is no current item, when it is a card, when it already has an outcome
    // this round, or when the drill is done.
    if (!item || item->isCard() || currentOutcome() || m_done)
        return false;
    // The input is trimmed and matched ignoring case, but the option's own letter is stored. So "
    // b" matches option "B" and records "B", which is then compared with correctAnswer, also
    // ignoring case.
    const auto chosen = std::find_if(item->options.cbegin(), item->options.cend(), [&](const PackOption &o) {
        return o.letter.compare(letter.trimmed(), Qt::CaseInsensitive) == 0;
    });
    if (chosen == item->options.cend())
        return false;
    record(Outcome{chosen->letter, chosen->letter.compare(item->correctAnswer, Qt::CaseInsensitive) == 0});
    return true;
}

bool Drill::grade(bool gotIt)
{
    const DrillItem *item = currentItem();
    if (!item || !item->isCard() || currentOutcome() || m_done)
        return false;
    record(Outcome{QString(), gotIt});
    return true;
}

bool Drill::next()
{
    if (m_done || m_items.isEmpty())
        return false;
    // After the last right answer, next only sets done and returns true; every later call returns
    // false.
    if (finished()) {
        m_done = true;
        return true;
    }
    if (m_position + 1 < m_order.size()) {
        ++m_position;
        return true;
    }
    // The end of the round: first the items still unanswered in it.
    for (int p = 0; p < m_order.size(); ++p) {
        if (!m_answers.contains(m_order.at(p))) {
            if (p == m_position)
                return false;
            m_position = p;
            return true;
        }
    }
    // Every item of the round has an outcome here; the wrong ones, kept in round order, become the
    // next round.
    QList<int> wrong;
    for (int i : std::as_const(m_order))
        if (!m_answers.value(i).correct)
            wrong.append(i);
    ++m_round;
    m_order = wrong;
    m_position = 0;
    // Clearing the answers leaves every item of the new round without an outcome, so it can be
    // answered again.
    m_answers.clear();
    return true;
}

bool Drill::previous()
{
    // Steps back only within the round; position 0 never reaches into the previous round.
    if (m_done || m_position <= 0)
        return false;
    --m_position;
    return true;
}

QJsonObject Drill::toJson() const
{
    QJsonArray items;
    for (const DrillItem &item : m_items)
        items.append(itemJson(item));
    QJsonArray answers;
    for (auto it = m_answers.cbegin(); it != m_answers.cend(); ++it)
        answers.append(QJsonArray{it.key(), it->letter, it->correct});
    // A QSet has no fixed order, so the indices are sorted to give the same drill the same JSON.
    QList<int> mastered(m_mastered.cbegin(), m_mastered.cend());
    std::sort(mastered.begin(), mastered.end());
    return QJsonObject{{"v"_L1, formatVersion},
                       {"drill_id"_L1, m_id},
                       {"owner"_L1, m_owner},
                       {"source_session_id"_L1, m_sourceSessionId},
                       {"created_at"_L1, m_createdAt.toString(Qt::ISODate)},
                       {"items"_L1, items},
                       {"round"_L1, m_round},
                       {"order"_L1, intArray(m_order)},
                       {"position"_L1, m_position},
                       {"answers"_L1, answers},
                       {"mastered"_L1, intArray(mastered)},
                       {"done"_L1, m_done}};
}

std::optional<Drill> Drill::fromJson(const QJsonObject &json)
{
    if (json.value("v"_L1).toInt() != formatVersion || json.value("drill_id"_L1).toString().isEmpty())
        return std::nullopt;
    Drill d;
    d.m_id = json.value("drill_id"_L1).toString();
    d.m_owner = json.value("owner"_L1).toInteger();
    d.m_sourceSessionId = json.value("source_session_id"_L1).toString();
    d.m_createdAt = QDateTime::fromString(json.value("created_at"_L1).toString(), Qt::ISODate);
    const QJsonArray items = json.value("items"_L1).toArray();
    // An empty item list or one longer than maxItems is refused; maxBytes is not checked again on
    // load.
    if (items.isEmpty() || items.size() > maxItems)
        return std::nullopt;
    for (const QJsonValue &v : items) {
        std::optional<DrillItem> item = itemOf(v.toObject());
        if (!item)
            return std::nullopt;
        d.m_items.append(std::move(*item));
    }
    const int count = int(d.m_items.size());
    // An index must be a JSON number that is a whole int in [0, count); toInt(-1) gives −1 for
    // 1.5, so a fraction fails.
    const auto valid = [count](const QJsonValue &v) { return v.isDouble() && v.toInt(-1) >= 0 && v.toInt(-1) < count; };
    d.m_round = json.value("round"_L1).toInt(0);
    for (const QJsonValue &v : json.value("order"_L1).toArray()) {
        // The round's order must not repeat an item.
        if (!valid(v) || d.m_order.contains(v.toInt()))
            return std::nullopt;
        d.m_order.append(v.toInt());
    }
    for (const QJsonValue &v : json.value("mastered"_L1).toArray()) {
        if (!valid(v))
            return std::nullopt;
        d.m_mastered.insert(v.toInt());
    }
    for (const QJsonValue &v : json.value("answers"_L1).toArray()) {
        const QJsonArray a = v.toArray();
        // Each answer must be an [index, letter, correct] triple whose index is in this round's
        // order; the letter is not checked against the item's options.
        if (a.size() != 3 || !valid(a.at(0)) || !d.m_order.contains(a.at(0).toInt()))
            return std::nullopt;
        d.m_answers.insert(a.at(0).toInt(), Outcome{a.at(1).toString(), a.at(2).toBool()});
    }
    d.m_position = json.value("position"_L1).toInt(-1);
    d.m_done = json.value("done"_L1).toBool();
    // The round must be at least 1, and the position must fall inside a non-empty order, which
    // keeps current() valid after loading.
    if (d.m_round < 1 || d.m_order.isEmpty() || d.m_position < 0 || d.m_position >= d.m_order.size())
        return std::nullopt;
    return d;
}

} // namespace tuvek
