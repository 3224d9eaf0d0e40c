// The drill of missed questions: review items matched to the kept questions (near-miss texts), the
// drill's rounds, and its progress kept across a restart.

#include "models/practice/Drill.h"
#include "providers/practice/DrillHolder.h"
#include "providers/practice/ReviewMatch.h"
#include "services/practice/PracticeRecords.h"
#include "support/FakeClock.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tuvek;
using tuvek::test::FakeClock;

namespace {

// Letters are handed out by position (A, B, C, D), so optionTexts may hold at most four entries.
// An empty `correct` leaves correctAnswer unset, which the twins case relies on. The explanation
// "Because <id>" lets a test tell that an item's explanation came from this pack question: id 101
// gives "Because 101".
PackQuestion packQuestion(qint64 id, const QString &text, const QString &correct = QStringLiteral("A"),
                          QStringList optionTexts = {QStringLiteral("one"), QStringLiteral("two"),
                                                     QStringLiteral("three"), QStringLiteral("four")})
{
    PackQuestion q;
    q.id = id;
    q.questionText = text;
    const QStringList letters{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    for (qsizetype i = 0; i < optionTexts.size(); ++i)
        q.options.append(PackOption{letters.at(i), optionTexts.at(i)});
    if (!correct.isEmpty())
        q.correctAnswer = correct;
    q.explanation = QStringLiteral("Because %1").arg(id);
    return q;
}

// Subjects come from the hash keys and are then sorted, because QHash key order is unspecified;
// sorting gives every KeptSession built here the same subject list.
KeptSession kept(QHash<QString, QList<PackQuestion>> packs)
{
    KeptSession k;
    k.sessionId = QStringLiteral("S1");
    k.mode = QStringLiteral("timed");
    k.subjects = packs.keys();
    k.subjects.sort();
    k.packs = std::move(packs);
    return k;
}

// Builds a review entry with the keys drillItems reads. user_answer is filled only for status
// "missed", so an "unanswered" item carries an empty answer; matchingRules expects that as an
// empty yourAnswer. The explanation is the placeholder that matching treats as no explanation.
QJsonObject reviewItem(const QString &subject, const QString &text, const QString &correct = QStringLiteral("A"),
                       const QString &status = QStringLiteral("missed"), const QString &yours = QStringLiteral("B"))
{
    return QJsonObject{{QStringLiteral("subject"), subject},
                       {QStringLiteral("question_text"), text},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("user_answer"), status == QLatin1String("missed") ? yours : QString()},
                       {QStringLiteral("correct_answer"), correct},
                       {QStringLiteral("explanation"), QStringLiteral("No explanation available.")}};
}

// total_incorrect is simply the item count and total_unanswered is always 0 here, whatever the
// items' statuses say.
QJsonObject review(QJsonArray items)
{
    return QJsonObject{{QStringLiteral("to_review_list"), items},
                       {QStringLiteral("total_incorrect"), int(items.size())},
                       {QStringLiteral("total_unanswered"), 0}};
}

// A drill of `count` items with options A-D (A right); `cards` of them at the end are cards.
Drill drillOf(int count, int cards = 0)
{
    // Every item gets correct answer "A", so in a test "A" is a right answer and "B", "C" or "D" a
    // wrong one.
    QList<DrillItem> items;
    for (int i = 0; i < count; ++i) {
        DrillItem item;
        item.subject = QStringLiteral("Physics");
        item.questionText = QStringLiteral("Question %1").arg(i);
        // Only the first count - cards items get the four options; the rest keep empty options and
        // are the cards. With count 2 and cards 1, item 0 has options and item 1 is a card.
        if (i < count - cards)
            item.options = packQuestion(i, QString()).options;
        item.correctAnswer = QStringLiteral("A");
        items.append(item);
    }
    // The start time is fixed rather than taken from the clock, so the drill built for a data row
    // does not depend on when the test runs.
    return Drill::start(items, 7, QStringLiteral("S1"), QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
}

// Runs steps on a drill: "A".."D" answer, "+" / "-" grade a card, "n" next, "p" previous. Returns for
// each step whether it changed anything ("1"/"0").
QString run(Drill &drill, const QString &steps)
{
    QString changed;
    // Steps are separated by spaces, and empty parts are skipped. Any token other than "n", "p",
    // "+" or "-" is passed to answer(), so "E" or a lower-case "a" reach the drill as they are.
    for (const QString &step : steps.split(u' ', Qt::SkipEmptyParts)) {
        bool did = false;
        if (step == QLatin1String("n"))
            did = drill.next();
        else if (step == QLatin1String("p"))
            did = drill.previous();
        else if (step == QLatin1String("+") || step == QLatin1String("-"))
            did = drill.grade(step == QLatin1String("+"));
        else
            did = drill.answer(step);
        // Each step adds one character, so the result is as long as the step list. "A n A n A n n"
        // on three items gives "1111110": the last "n", past the end, changes nothing.
        changed += did ? u'1' : u'0';
    }
    return changed;
}

// Used before a holder is destroyed or a drill file is checked. It lets pending record work be
// handled first; the second event pass also runs anything queued during the first.
void settleRecords()
{
    PracticeRecords::drain();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

class PracticeDrillTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Copies of the same question that differ only in form match; texts that differ in what they ask
    // never do.
    void nearMissTexts_data()
    {
        QTest::addColumn<QString>("packText");
        QTest::addColumn<QString>("reviewText");
        QTest::addColumn<bool>("matches");

        const QString plain = QStringLiteral("Which of these is a vector quantity?");
        QTest::newRow("identical") << plain << plain << true;
        QTest::newRow("spaces and line breaks") << plain << QStringLiteral("  Which of these\n is a  vector quantity? ") << true;
        QTest::newRow("paragraph markup") << plain << QStringLiteral("<p>Which of these is a <b>vector</b> quantity?</p>") << true;
        QTest::newRow("no-break space") << plain << QStringLiteral("Which of these is a vector\u00A0quantity?") << true;
        QTest::newRow("character references") << QStringLiteral("Tom & Jerry's \"house\"")
                                              << QStringLiteral("Tom &amp; Jerry&#39;s &quot;house&quot;") << true;
        QTest::newRow("curly quotes and dashes") << QStringLiteral("The 'best' answer - choose one")
                                                 << QStringLiteral("The \u2018best\u2019 answer \u2013 choose one") << true;
        QTest::newRow("space beside punctuation") << QStringLiteral("Evaluate 2+3 ( in base ten )")
                                                  << QStringLiteral("Evaluate 2 + 3 (in base ten)") << true;
        QTest::newRow("zero-width space") << plain << QStringLiteral("Which of these is a vec\u200Btor quantity?") << true;
        QTest::newRow("composed and decomposed accents") << QStringLiteral("Caf\u00E9 owners")
                                                         << QStringLiteral("Cafe\u0301 owners") << true;
        // A markdown picture with a root-relative path and an HTML img tag with an absolute
        // address to the same path count as the same question. A different file name counts as
        // another question.
        QTest::newRow("picture: root-relative and absolute address")
            << QStringLiteral("Study the graph ![graph](/static/img/g1.png) and answer.")
            << QStringLiteral("Study the graph <img src=\"https://api.example/static/img/g1.png\" alt=\"graph\"/> and answer.")
            << true;

        // From here on the texts differ in content: a digit, letter case, a superscript against a
        // plain digit, the picture file, an extra word. Two empty texts never match, even though
        // they are equal.
        QTest::newRow("another number") << QStringLiteral("Evaluate 2 + 3") << QStringLiteral("Evaluate 2 + 4") << false;
        QTest::newRow("letter case (Co is not CO)") << QStringLiteral("What is Co?") << QStringLiteral("What is CO?") << false;
        QTest::newRow("superscript is not a digit") << QStringLiteral("Simplify x<sup>2</sup>") << QStringLiteral("Simplify x2") << false;
        QTest::newRow("another picture") << QStringLiteral("Study ![g](/static/g1.png)") << QStringLiteral("Study ![g](/static/g2.png)") << false;
        QTest::newRow("one word more") << plain << QStringLiteral("Which of these is not a vector quantity?") << false;
        QTest::newRow("empty text") << QString() << QString() << false;
    }

    void nearMissTexts()
    {
        QFETCH(QString, packText);
        QFETCH(QString, reviewText);
        QFETCH(bool, matches);
        // Each row keeps one pack question, id 101, and reviews one item. drillItems returns one
        // item whatever the match, and a failed match shows up as a card.
        const KeptSession k = kept({{QStringLiteral("Physics"), {packQuestion(101, packText)}}});
        const QList<DrillItem> items =
            reviewmatch::drillItems(review({reviewItem(QStringLiteral("Physics"), reviewText)}), k);
        QCOMPARE(items.size(), 1);
        QCOMPARE(!items.first().isCard(), matches);
        if (matches) {
            // On a match the options come from the pack question, not from the review.
            QCOMPARE(items.first().options, k.packs.value(QStringLiteral("Physics")).first().options);
            QCOMPARE(items.first().explanation, QStringLiteral("Because 101")); // the review had none
        }
    }

    void matchingRules()
    {
        const QString same = QStringLiteral("Pick the odd one out.");
        // Physics holds two questions with the same text, both answered A. Chemistry holds that
        // text again with only two options and answer B. Question 202 is given an empty correct
        // answer.
        const KeptSession k = kept({
            {QStringLiteral("Physics"),
             {packQuestion(101, same, QStringLiteral("A")), packQuestion(102, same, QStringLiteral("A")),
              packQuestion(103, QStringLiteral("Name the unit of force."), QStringLiteral("C"))}},
            {QStringLiteral("Chemistry"),
             {packQuestion(201, same, QStringLiteral("B"), {QStringLiteral("H"), QStringLiteral("He")}),
              packQuestion(202, QStringLiteral("Only in chemistry."), QString())}},
        });
        const QList<DrillItem> items = reviewmatch::drillItems(
            review({
                // Two items with the same text take the two same-text questions, one each.
                reviewItem(QStringLiteral("physics "), same),
                reviewItem(QStringLiteral("Physics"), same),
                // A third finds none left: a card.
                reviewItem(QStringLiteral("Physics"), same),
                // The review's answer must be the pack's: C here, not A.
                reviewItem(QStringLiteral("Physics"), QStringLiteral("Name the unit of force."), QStringLiteral("A")),
                // The same text in another subject has other options: B is its answer.
                reviewItem(QStringLiteral("Chemistry"), same, QStringLiteral("b"), QStringLiteral("unanswered")),
                // A subject that was not kept is looked for in every kept subject.
                reviewItem(QStringLiteral("Integrated Science"), QStringLiteral("Only in chemistry."), QStringLiteral("D")),
                // No correct letter: nothing to practise.
                reviewItem(QStringLiteral("Physics"), QStringLiteral("Name the unit of force."), QString()),
            }),
            k);
        // Seven review items give six drill items, because the last one has no correct letter and
        // is dropped. Item 0's subject "physics " differs in case and has a trailing space, yet it
        // still matched the Physics questions.
        QCOMPARE(items.size(), 6);
        QVERIFY(!items.at(0).isCard());
        QVERIFY(!items.at(1).isCard());
        QVERIFY(items.at(2).isCard());
        QVERIFY2(items.at(3).isCard(), "matched a question whose own answer differs from the review's");
        QVERIFY(!items.at(4).isCard());
        QCOMPARE(items.at(4).correctAnswer, QStringLiteral("B")); // the option's own letter
        // Two options show that item 4 matched the Chemistry copy of the text, not a Physics one.
        QCOMPARE(items.at(4).options.size(), 2);
        QCOMPARE(items.at(4).yourAnswer, QString()); // unanswered
        // Item 5 matched question 202 although that question has no correct answer of its own.
        // Only an answer that differs blocks a match, as item 3 showed; a missing one does not.
        QVERIFY(!items.at(5).isCard());
        QCOMPARE(items.at(0).yourAnswer, QStringLiteral("B"));
        QCOMPARE(items.at(2).explanation, QString()); // "No explanation available." is no explanation

        // Same text, different options, and nothing to tell them apart: no guess.
        const KeptSession twins = kept({{QStringLiteral("Physics"),
                                         {packQuestion(1, same, QString(), {QStringLiteral("x"), QStringLiteral("y")}),
                                          packQuestion(2, same, QString(), {QStringLiteral("p"), QStringLiteral("q")})}}});
        QVERIFY(reviewmatch::drillItems(review({reviewItem(QStringLiteral("Physics"), same)}), twins).first().isCard());
        // Without kept questions every item is a card.
        const QList<DrillItem> cards = reviewmatch::drillItems(review({reviewItem(QStringLiteral("Physics"), same)}), std::nullopt);
        QVERIFY(cards.first().isCard());
    }

    // Rounds: every item once, then the wrong ones again until each has been answered right once.
    void rounds_data()
    {
        // round is 1-based. current is an item index in the drill's item list, not a position
        // within the round. remaining counts the items still to be answered right. finished means
        // none remain; done means the candidate has also moved past the end.
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("cards");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("changed");
        QTest::addColumn<int>("round");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<bool>("done");

        // "A n A n A" on three items: all five steps change something. The last step is an answer,
        // so current stays at item 2. The drill is finished, but not done until one more "n".
        QTest::newRow("all right at once") << 3 << 0 << "A n A n A" << "11111" << 1 << 2 << 0 << true << false;
        QTest::newRow("then to the end") << 3 << 0 << "A n A n A n n" << "1111110" << 1 << 2 << 0 << true << true;
        // Item 1 is answered wrong, so after the third "n" round 2 holds only item 1. current is
        // therefore 1, its index in the items, and not 0.
        QTest::newRow("one wrong: a second round of it") << 3 << 0 << "A n B n A n" << "111111" << 2 << 1 << 1 << false << false;
        QTest::newRow("wrong twice: a third round") << 3 << 0 << "A n B n A n C n" << "11111111" << 3 << 1 << 1 << false << false;
        QTest::newRow("right in the second round ends it") << 3 << 0 << "A n B n A n A" << "1111111" << 2 << 1 << 0 << true << false;
        // The first answer, B, stands for the round, so A and C change nothing and the item stays
        // unanswered right.
        QTest::newRow("an answer stands for the round") << 2 << 0 << "B A C" << "100" << 1 << 0 << 2 << false << false;
        QTest::newRow("no such option") << 2 << 0 << "E" << "0" << 1 << 0 << 2 << false << false;
        // Items 0 and 1 are skipped and item 2 is answered. "n" then returns to item 0 in round 1
        // rather than opening round 2.
        QTest::newRow("skipped items come back before the next round") << 3 << 0 << "n n A n" << "1111" << 1 << 0 << 2 << false << false;
        QTest::newRow("the only unanswered item stays") << 2 << 0 << "A n n" << "110" << 1 << 1 << 1 << false << false;
        QTest::newRow("previous keeps the answers") << 3 << 0 << "B n A p" << "1111" << 1 << 0 << 2 << false << false;
        QTest::newRow("previous at the start") << 3 << 0 << "p" << "0" << 1 << 0 << 3 << false << false;
        QTest::newRow("wrong ones in order") << 4 << 0 << "B n A n C n D n" << "11111111" << 2 << 0 << 3 << false << false;
        // Item 1 is a card: "A" on it changes nothing ("0"), "-" grades it not known, and "n"
        // opens round 2 with that card alone.
        QTest::newRow("cards: graded, not answered") << 2 << 1 << "A n A - n" << "11011" << 2 << 1 << 1 << false << false;
        QTest::newRow("cards: got it") << 2 << 1 << "A n +" << "111" << 1 << 1 << 0 << true << false;
        QTest::newRow("grading an option question does nothing") << 2 << 1 << "+" << "0" << 1 << 0 << 2 << false << false;
        // After the single item is answered and the drill moved past its end, both "n" and "p"
        // return false.
        QTest::newRow("nothing after the end") << 1 << 0 << "A n A n p" << "11000" << 1 << 0 << 0 << true << true;
    }

    void rounds()
    {
        QFETCH(int, count);
        QFETCH(int, cards);
        QFETCH(QString, steps);
        QFETCH(QString, changed);
        QFETCH(int, round);
        QFETCH(int, current);
        QFETCH(int, remaining);
        QFETCH(bool, finished);
        QFETCH(bool, done);
        Drill drill = drillOf(count, cards);
        QCOMPARE(run(drill, steps), changed);
        QCOMPARE(drill.round(), round);
        QCOMPARE(drill.current(), current);
        QCOMPARE(drill.remaining(), remaining);
        QCOMPARE(drill.finished(), finished);
        QCOMPARE(drill.done(), done);
        // Whatever the state, it reads back the same.
        QCOMPARE(Drill::fromJson(drill.toJson()), std::optional<Drill>(drill));
    }

    void secondRoundShowsOutcomesOfItsOwn()
    {
        Drill drill = drillOf(2);
        // Both items are answered wrong, so round 2 repeats both, and the round length is 2.
        run(drill, QStringLiteral("B n B n"));
        QCOMPARE(drill.round(), 2);
        QCOMPARE(drill.roundLength(), 2);
        QVERIFY(!drill.currentOutcome()); // answered wrongly last round, unanswered in this one
        // The lower-case "a" is accepted and recorded as "A", which the next line checks.
        QVERIFY(drill.answer(QStringLiteral("a")));
        QCOMPARE(drill.currentOutcome()->letter, QStringLiteral("A"));
        QVERIFY(drill.currentOutcome()->correct);
    }

    void boundsAndDamagedProgress()
    {
        // Maxitems + 20 items with no options: start keeps exactly maxItems of them.
        QList<DrillItem> many;
        for (int i = 0; i < Drill::maxItems + 20; ++i)
            many.append(DrillItem{QStringLiteral("Physics"), QStringLiteral("Q%1").arg(i), {}, QStringLiteral("A"), {}, {}});
        QCOMPARE(Drill::start(many, 1, QStringLiteral("S"), QDateTime::currentDateTime()).items().size(), Drill::maxItems);
        // Three items of 600 KiB of text each leave one item in the drill. Besides the count cap,
        // the size of the items limits what start keeps.
        DrillItem huge{QStringLiteral("Physics"), QString(600 * 1024, u'x'), {}, QStringLiteral("A"), {}, {}};
        QCOMPARE(Drill::start({huge, huge, huge}, 1, QStringLiteral("S"), QDateTime::currentDateTime()).items().size(), 1);

        // Each pair below overwrites one key of a valid three-item drill's JSON, and fromJson must
        // reject the result. The values are: position 3 with only three items, an order that
        // repeats index 0, an order naming index 5, round 0, an answer for item 9, "v" set to 2,
        // and an empty items list.
        const QJsonObject good = drillOf(3).toJson();
        QVERIFY(Drill::fromJson(good));
        for (const auto &[key, value] : {std::pair{"position", QJsonValue(3)}, std::pair{"order", QJsonValue(QJsonArray{0, 0})},
                                         std::pair{"order", QJsonValue(QJsonArray{5})}, std::pair{"round", QJsonValue(0)},
                                         std::pair{"answers", QJsonValue(QJsonArray{QJsonArray{9, "A", true}})},
                                         std::pair{"v", QJsonValue(2)}, std::pair{"items", QJsonValue(QJsonArray{})}}) {
            QJsonObject damaged = good;
            damaged.insert(QLatin1String(key), value);
            QVERIFY2(!Drill::fromJson(damaged), key);
        }
    }

    // The drill's progress survives a restart: a new holder over the same records resumes where the last
    // one was, in the same round, with the round's answers.
    void progressSurvivesARestart()
    {
        // The records live in a temporary folder, so the drill file checked at the end belongs to
        // this test alone.
        QTemporaryDir dir;
        PracticeRecords records(dir.path());
        FakeClock clock;
        KeptSession k = kept({{QStringLiteral("Physics"),
                               {packQuestion(101, QStringLiteral("First")), packQuestion(102, QStringLiteral("Second")),
                                packQuestion(103, QStringLiteral("Third"))}}});
        // The session is kept before the drill starts, so startFromReview can match the review
        // items to questions 101 and 102.
        records.keepSession(k);
        {
            DrillHolder holder(&records, &clock);
            bool started = false;
            QObject context;
            // "First" and "Second" match kept questions, and "Not kept" matches none, so it
            // becomes the card at index 2. The callback reports whether a drill started.
            holder.startFromReview(review({reviewItem(QStringLiteral("Physics"), QStringLiteral("First")),
                                           reviewItem(QStringLiteral("Physics"), QStringLiteral("Second")),
                                           reviewItem(QStringLiteral("Physics"), QStringLiteral("Not kept"))}),
                                   QStringLiteral("S1"), 7, &context, [&](bool ok) { started = ok; });
            // Starting completes asynchronously, so the test waits on the callback's flag.
            QTRY_VERIFY(started);
            QCOMPARE(holder.remainingFor(7), 3);
            QCOMPARE(holder.remainingFor(8), 0); // another candidate's drill is not theirs
            QVERIFY(holder.drill()->items().at(2).isCard());
            // Round 1 goes: item 0 answered wrong, item 1 right, and the card graded not known.
            // Round 2 therefore holds items 0 and 2.
            QVERIFY(holder.answer(QStringLiteral("B"))); // wrong
            QVERIFY(holder.next());
            QVERIFY(holder.answer(QStringLiteral("A")));
            QVERIFY(holder.next());
            QVERIFY(holder.grade(false));
            QVERIFY(holder.next()); // round 2: items 0 and 2
            QVERIFY(holder.answer(QStringLiteral("A")));
            // Settling before the holder goes out of scope makes sure the round-2 answer to item 0
            // has reached the records.
            settleRecords();
        }
        DrillHolder restarted(&records, &clock);
        QSignalSpy changed(&restarted, &DrillHolder::changed);
        // load() is asynchronous; the single changed signal marks the moment the restored drill is
        // available.
        restarted.load();
        QTRY_COMPARE(changed.count(), 1);
        QVERIFY(restarted.drill());
        QCOMPARE(restarted.drill()->round(), 2);
        QCOMPARE(restarted.drill()->current(), 0);
        // The outcome of item 0 in round 2 was restored along with the round and the position.
        QVERIFY(restarted.drill()->currentOutcome()->correct);
        QCOMPARE(restarted.remainingFor(7), 1);
        // Moving to the card and grading it known clears the last remaining item, so the drill
        // finishes.
        QVERIFY(restarted.next());
        QVERIFY(restarted.grade(true));
        QVERIFY(restarted.drill()->finished());
        settleRecords();
        // A finished drill is no longer kept.
        QVERIFY(!QFile::exists(dir.filePath(PracticeRecords::drillFile)));
        // A third holder finds no drill file, so it loads and holds no drill.
        DrillHolder third(&records, &clock);
        third.load();
        QTRY_VERIFY(third.loaded());
        QVERIFY(!third.drill());
    }

    void reviewWithNothingToPractiseStartsNothing()
    {
        QTemporaryDir dir;
        PracticeRecords records(dir.path());
        DrillHolder holder(&records);
        std::optional<bool> started;
        // An empty review yields no items, so the callback receives false and the holder stays
        // without a drill.
        holder.startFromReview(review({}), QStringLiteral("S1"), 7, &holder, [&](bool ok) { started = ok; });
        QTRY_VERIFY(started.has_value());
        QVERIFY(!*started);
        QVERIFY(!holder.drill());
    }
};

// Runs the tests under a QCoreApplication, which gives the event loop that processEvents and
// QTRY_* depend on without a GUI.
QTEST_GUILESS_MAIN(PracticeDrillTest)
#include "tst_practice_drill.moc"
