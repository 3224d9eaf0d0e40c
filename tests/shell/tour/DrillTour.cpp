// Further pictures of the drill of missed questions: a question, a wrong and a right answer with the
// explanation, a card with its answer shown, the second round, the end, and the largest text in high
// contrast.
#include "TourFixtures.h"

#include "features/drill/DrillBackend.h"
#include "models/practice/Drill.h"
#include "providers/practice/DrillHolder.h"

#include <QDateTime>

namespace tuvek::tour {
namespace {

using namespace Qt::StringLiterals;

// The letters A to D are paired with the texts by position, so a list of four gives A to D in
// order. The list has only four letters, so the function expects at most four texts.
QList<PackOption> options(QStringList texts)
{
    QList<PackOption> out;
    const QStringList letters{u"A"_s, u"B"_s, u"C"_s, u"D"_s};
    for (int i = 0; i < texts.size(); ++i)
        out.append(PackOption{letters.at(i), texts.at(i)});
    return out;
}

// Three missed questions are built. The Use of English item has no options, which makes it the one
// answered by showing the answer (drill_card uses it). With cardFirst it comes first, so the drill
// opens on that card; otherwise it opens on the kinetic-energy question. The fourth field is the
// right letter: B is right and C is wrong for the energy question, as the drill_right and
// drill_wrong stops click.
QList<DrillItem> items(bool cardFirst)
{
    DrillItem energy{u"Physics"_s,
                     u"A body of mass <b>2 kg</b> moves with a velocity of 3 m/s. What is its kinetic energy?"_s,
                     options({u"6 J"_s, u"9 J"_s, u"18 J"_s, u"3 J"_s}),
                     u"B"_s,
                     u"KE = ½mv² = ½ × 2 × 3² = <b>9 J</b>."_s,
                     u"C"_s};
    DrillItem adamant{u"Use of English"_s,
                      u"Choose the option nearest in meaning to the word in italics: The manager was <i>adamant</i> about the decision."_s,
                      {},
                      u"D"_s,
                      u"<i>Adamant</i>: refusing to be persuaded or to change one's mind; firm."_s,
                      QString()};
    DrillItem sodium{u"Chemistry"_s,
                     u"Which of these is an alkali metal?"_s,
                     options({u"Calcium"_s, u"Sodium"_s, u"Iron"_s, u"Zinc"_s}),
                     u"B"_s,
                     u"Sodium is in group 1 of the periodic table."_s,
                     u"A"_s};
    return cardFirst ? QList<DrillItem>{adamant, energy, sodium} : QList<DrillItem>{energy, adamant, sodium};
}

// A drill of three missed questions; `steps` are taken before the picture ("A".."D", "+", "-", "n").
std::function<void(TourContext &)> drillWith(bool cardFirst, QStringList steps = {},
                                             std::function<void(QQuickWindow *)> action = {},
                                             bool largeHighContrast = false)
{
    // Everything is captured by value, so each stop keeps its own steps and action until its setup
    // runs.
    return [=](TourContext &c) {
        // The display is set before the route opens, so the screen first appears in extra large
        // text with high contrast.
        if (largeHighContrast)
            setDisplay(AppTheme::ExtraLarge, true);
        // The drill is started here and advanced in memory, not through the screen, so a stop can
        // begin at any point of the drill.
        Drill drill = Drill::start(items(cardFirst), DrillBackend::currentOwner(), u"TOURTIMES"_s,
                                   QDateTime::currentDateTime());
        // A step of "n" moves to the next item, "+" or "-" grades the current card as known or
        // not, and any other step is taken as an answer letter. For drill_round_two,
        // {"C","n","+","n","B","n"} runs as follows: energy is answered wrong (C), the card is
        // graded known, and sodium is answered right (B), passing all three items. For drill_done,
        // the steps give energy right, card not known, and sodium right. The trailing "+","n" then
        // grade the card again after it.
        for (const QString &step : steps) {
            if (step == u"n"_s)
                drill.next();
            else if (step == u"+"_s || step == u"-"_s)
                drill.grade(step == u"+"_s);
            else
                drill.answer(step);
        }
        // The prepared drill is handed to the holder before the route opens, so the drill screen
        // starts from it.
        DrillHolder::instance()->replace(drill);
        if (action)
            afterOpen(c, action);
    };
}

// clickAll turns a list of item names into an action that clicks each one in turn on the opened
// screen.
const TourArea drill(45, [] {
    auto clickAll = [](QStringList names) {
        return [names](QQuickWindow *w) {
            for (const QString &n : names)
                click(w, n);
        };
    };
    // Every stop opens the same route. Only the drill placed in the holder, the steps and the
    // clicks differ; drill_none clears the holder to show the screen with no drill.
    return QList<TourStop>{
        {"/practice/drill", {}, "drill_question", drillWith(false)},
        {"/practice/drill", {}, "drill_wrong", drillWith(false, {}, clickAll({"drillOption_C"}))},
        {"/practice/drill", {}, "drill_right", drillWith(false, {}, clickAll({"drillOption_B"}))},
        {"/practice/drill", {}, "drill_card", drillWith(true)},
        {"/practice/drill", {}, "drill_card_answer", drillWith(true, {}, clickAll({"showAnswerButton"}))},
        {"/practice/drill", {}, "drill_round_two", drillWith(false, {"C", "n", "+", "n", "B", "n"})},
        {"/practice/drill", {}, "drill_done",
         drillWith(false, {"B", "n", "-", "n", "B", "n", "+", "n"})},
        {"/practice/drill", {}, "drill_high_contrast", drillWith(false, {}, clickAll({"drillOption_A"}), true)},
        {"/practice/drill", {}, "drill_none", [](TourContext &) { DrillHolder::instance()->replace(std::nullopt); }},
    };
});

} // namespace
} // namespace tuvek::tour
