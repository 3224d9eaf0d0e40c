#!/usr/bin/env python3
"""Writes refservice/bank/bank.json, the sample question bank of the reference service.

Every question here was written for this project. Numeric questions are produced from templates with a
fixed seed, so running the script again gives the same file. Run from the repository root:
    python3 refservice/tools/make_bank.py
"""
import json
from fractions import Fraction
import random
from pathlib import Path

rng = random.Random(2026)
LETTERS = "ABCD"
questions = []


def add(subject, year, qid, text, options, answer, explanation, html=False, image=None):
    """options: list of four texts; answer: index 0-3 or None (no keyed answer)."""
    assert len(options) == 4 and len(set(options)) == 4, (qid, options)
    if any(q["question_text"] == text for q in questions):
        raise Dup()
    questions.append({
        "id": qid, "subject": subject, "year": year, "question_text": text,
        "options": {LETTERS[i]: o for i, o in enumerate(options)},
        "correct_answer": None if answer is None else LETTERS[answer],
        "explanation": explanation, "format": "html" if html else ("image" if image else "plain"),
    })


def frac(a, b):
    """A fraction in lowest terms, e.g. 2/10 -> 1/5."""
    f = Fraction(a, b)
    return str(f.numerator) if f.denominator == 1 else f"{f.numerator}/{f.denominator}"


class Dup(Exception):
    pass


def shuffled(correct, wrong):
    """Places the correct option among three wrong ones; returns (options, index)."""
    opts = [correct] + list(wrong)
    if len(set(opts)) != 4:
        raise Dup()
    rng.shuffle(opts)
    return opts, opts.index(correct)


qid = 0  # id of the next question


def add_fixed(subject, year, items, lead="", **kind):
    """Adds one question per (stem, right, wrong options, explanation), the text being lead + stem."""
    global qid
    for stem, right, wrong, why in items:
        opts, idx = shuffled(right, wrong)
        add(subject, year, qid, lead + stem, opts, idx, why, **kind)
        qid += 1


def add_drawn(subject, count, draw, html=False):
    """Adds `count` questions of 2019, each from draw() -> (text, right, wrong options, explanation).
    A draw whose options or text repeat is thrown away and drawn again."""
    global qid
    for _ in range(count):
        while True:
            try:
                text, right, wrong, why = draw()
                opts, idx = shuffled(right, wrong)
                add(subject, 2019, qid, text, opts, idx, why, html=html)
            except Dup:
                continue
            qid += 1
            break


def add_withdrawn(subject, text, options, why):
    """Adds a 2019 question whose key was withdrawn: served, but not scored."""
    global qid
    add(subject, 2019, qid, text, options, None, why)
    qid += 1


# ---------------------------------------------------------------- Use of English 2017 (demo)
ENG17 = [
    # Two pictures in the two formats besides PNG that question texts carry: a JPEG photograph and a GIF.
    ("![Sunrise over a market](/static/market-dawn.jpg) ![The market's sign: open 6 am](/static/market-sign.gif)\n\n"
     "The pictures show the sun rising over a market and the sign on its gate. Choose the option nearest in "
     "meaning to the word in capitals: The market opens at DAWN.",
     "daybreak", ["dusk", "noon", "midnight"], "Dawn is the first light of the day, when the sun rises: daybreak."),
    ("Choose the option nearest in meaning to the word in capitals: The trader was FRUGAL with his profits.",
     "thrifty", ["generous", "careless", "boastful"], "Frugal means careful with money, so thrifty is closest."),
    ("Choose the option opposite in meaning to the word in capitals: Her reply was TERSE.",
     "wordy", ["brief", "rude", "clear"], "Terse means short and to the point; its opposite is wordy."),
    ("Fill the gap: Neither the coach nor the players ____ happy with the referee.",
     "were", ["was", "is", "has been"], "With 'neither ... nor' the verb agrees with the nearer subject, 'players', which is plural."),
    ("Fill the gap: By the time we arrived, the bus ____.",
     "had left", ["has left", "leaves", "was leaving"], "An action finished before another past action takes the past perfect."),
    ("Choose the correctly spelt word.",
     "accommodate", ["acommodate", "accomodate", "acomodate"], "Accommodate has a double c and a double m."),
    ("Choose the option nearest in meaning: The manager gave a CANDID account of the loss.",
     "frank", ["secret", "brief", "confused"], "Candid means honest and open, that is frank."),
    ("Fill the gap: She is good ____ solving puzzles.",
     "at", ["in", "on", "for"], "The fixed phrase is 'good at'."),
    ("Choose the option opposite in meaning: The evidence was SCANTY.",
     "abundant", ["thin", "doubtful", "hidden"], "Scanty means too little; the opposite is abundant."),
    ("Choose the option that best explains the sentence: Tunde has bitten off more than he can chew.",
     "Tunde has taken on more work than he can manage.", ["Tunde eats too fast.", "Tunde is very greedy.", "Tunde dislikes hard work."],
     "The idiom means to take on a task that is too big for one."),
]
qid = 1001
add_fixed("Use of English", 2017, ENG17)

# ---------------------------------------------------------------- Use of English 2019 (60)
SYN = [("The market was BUSTLING with buyers.", "busy", ["quiet", "empty", "dusty"], "Bustling means full of busy activity."),
       ("The chief's decision was ARBITRARY.", "unreasoned", ["fair", "popular", "final"], "An arbitrary decision is made without reason or rule."),
       ("Amaka gave a LUCID explanation.", "clear", ["long", "lively", "doubtful"], "Lucid means easy to understand."),
       ("The soldiers were VIGILANT all night.", "watchful", ["tired", "noisy", "cheerful"], "Vigilant means keeping careful watch."),
       ("His OBSTINATE refusal annoyed everyone.", "stubborn", ["polite", "sudden", "quiet"], "Obstinate means refusing to change one's mind."),
       ("The village suffered a SEVERE drought.", "harsh", ["short", "sudden", "mild"], "Severe here means very great or harsh."),
       ("She has an AMIABLE nature.", "friendly", ["proud", "shy", "restless"], "Amiable means pleasant and friendly."),
       ("The council will CURTAIL spending this year.", "reduce", ["double", "explain", "approve"], "To curtail is to cut short or reduce."),
       ("The teacher's remarks were AMBIGUOUS.", "unclear", ["harsh", "helpful", "brief"], "Ambiguous means open to more than one meaning."),
       ("The thief made a HASTY exit.", "quick", ["quiet", "clumsy", "late"], "Hasty means done in a hurry."),
       ("The lawyer tried to REFUTE the claim.", "disprove", ["repeat", "support", "record"], "To refute is to prove a claim false."),
       ("The old house looked DILAPIDATED.", "run-down", ["haunted", "spacious", "ancient"], "Dilapidated means in a state of disrepair."),
       ("Her speech was quite ELOQUENT.", "fluent", ["short", "dull", "loud"], "Eloquent means fluent and persuasive."),
       ("The prefect was DILIGENT in her duties.", "hard-working", ["careless", "strict", "late"], "Diligent means showing care and effort."),
       ("The rumour caused ANXIETY in the town.", "worry", ["laughter", "anger", "calm"], "Anxiety is a feeling of worry.")]
ANT = [("The judge was known to be LENIENT.", "strict", ["kind", "fair", "slow"], "Lenient means mild in punishment; strict is the opposite."),
       ("The road to the farm is NARROW.", "broad", ["long", "rough", "straight"], "The opposite of narrow is broad."),
       ("The new drug proved EFFECTIVE.", "useless", ["costly", "strong", "safe"], "Effective means producing the desired result; useless is its opposite."),
       ("The speaker was HUMBLE about his success.", "arrogant", ["quiet", "grateful", "modest"], "Humble is the opposite of arrogant."),
       ("The crowd remained CALM.", "agitated", ["silent", "seated", "small"], "Calm is the opposite of agitated."),
       ("The price of rice is likely to RISE.", "fall", ["grow", "stay", "change"], "The opposite of rise is fall."),
       ("Bisi is a TIMID girl.", "bold", ["small", "quiet", "clever"], "Timid means lacking courage; bold is the opposite."),
       ("The plan was ACCEPTED by the board.", "rejected", ["studied", "delayed", "copied"], "The opposite of accepted is rejected."),
       ("The water in the pot is SHALLOW.", "deep", ["clean", "warm", "still"], "Shallow is the opposite of deep."),
       ("His account of events was ACCURATE.", "wrong", ["true", "short", "honest"], "Accurate means correct; its opposite is wrong."),
       ("The guests arrived PUNCTUALLY.", "late", ["early", "together", "quietly"], "Punctual means on time; late is the opposite."),
       ("The chairman's tone was FRIENDLY.", "hostile", ["warm", "loud", "formal"], "Hostile is the opposite of friendly."),
       ("The athlete's victory was TEMPORARY.", "permanent", ["brief", "sudden", "costly"], "Temporary is the opposite of permanent."),
       ("The evidence against him was WEAK.", "strong", ["new", "hidden", "clear"], "The opposite of weak is strong."),
       ("The harvest this year was ABUNDANT.", "meagre", ["plenty", "early", "good"], "Abundant means plentiful; meagre means too little.")]
GAP = [("Each of the students ____ a textbook.", "has", ["have", "are having", "were having"], "'Each' is singular, so it takes 'has'."),
       ("I would have come if you ____ me.", "had called", ["called", "have called", "would call"], "The third conditional uses 'had' with the past participle."),
       ("The committee ____ divided over the matter.", "were", ["was", "has", "is being"], "When members act as individuals, the committee takes a plural verb."),
       ("He did not come, ____ he?", "did", ["didn't", "was", "does"], "A negative statement takes a positive question tag."),
       ("The book is ____ the table.", "on", ["at", "by", "in"], "Something resting on a surface is 'on' it."),
       ("She has been living here ____ 2015.", "since", ["for", "from", "during"], "'Since' marks a point in time from which something continues."),
       ("This is the man ____ car was stolen.", "whose", ["who", "whom", "which"], "'Whose' shows possession."),
       ("Hardly had we sat down ____ the rain started.", "when", ["than", "then", "that"], "'Hardly ... when' is the correct pairing."),
       ("The news ____ very encouraging.", "is", ["are", "were", "have been"], "'News' is an uncountable noun and takes a singular verb."),
       ("Tola is the ____ of the two sisters.", "taller", ["tallest", "more tall", "most tall"], "With two people we use the comparative."),
       ("They insisted ____ paying the bill.", "on", ["in", "at", "to"], "The verb 'insist' takes 'on'."),
       ("If I ____ you, I would apologise.", "were", ["was", "am", "had"], "The subjunctive 'were' is used for unreal conditions."),
       ("The letters ____ posted yesterday.", "were", ["was", "are", "have"], "A plural subject in the past passive takes 'were'."),
       ("Musa prefers rice ____ beans.", "to", ["than", "over", "from"], "'Prefer' takes 'to' before the second item."),
       ("The principal, together with his staff, ____ at the meeting.", "was", ["were", "are", "have been"], "The subject is 'the principal'; 'together with' does not make it plural.")]
ORAL = [("Choose the word with a different vowel sound from the others.", "cut", ["boot", "suit", "route"], "'Cut' has /ʌ/; the others have /u:/."),
        ("Which word has the stress on the second syllable?", "reCORD (verb)", ["REcord (noun)", "TAble", "WAter"], "The verb 'record' is stressed on its second syllable."),
        ("Choose the word that rhymes with 'bought'.", "caught", ["boat", "bout", "but"], "'Caught' and 'bought' share /ɔ:t/."),
        ("Which word contains the sound /θ/?", "think", ["this", "tin", "sink"], "'Think' begins with the voiceless /θ/."),
        ("Choose the word whose 'ch' is pronounced /k/.", "chemist", ["church", "chair", "cheap"], "In 'chemist' the letters ch are pronounced /k/."),
        ("Which word is stressed on the first syllable?", "FAMily", ["deCIDE", "beGIN", "aGREE"], "'Family' carries its stress on the first syllable."),
        ("Choose the word that has the same consonant sound as the 's' in 'pleasure'.", "vision", ["sure", "pass", "rose"], "'Vision' and 'pleasure' share /ʒ/."),
        ("Choose the word with a silent letter.", "knife", ["kind", "kettle", "kite"], "The k in 'knife' is silent."),
        ("Which word has a diphthong?", "boy", ["bed", "bit", "bus"], "'Boy' contains the diphthong /ɔɪ/."),
        ("Choose the word with a different consonant sound at the start.", "gem", ["game", "gate", "goat"], "'Gem' begins with /dʒ/; the others with /g/.")]
qid = 2001
add_fixed("Use of English", 2019, SYN, "Choose the option nearest in meaning to the word in capitals: ")
add_fixed("Use of English", 2019, ANT, "Choose the option opposite in meaning to the word in capitals: ")
add_fixed("Use of English", 2019, GAP, "Fill the gap: ")
add_fixed("Use of English", 2019, ORAL[:8])
PASSAGE = ("<p><b>Read the passage and answer the question.</b></p>"
           "<blockquote><p>When the new borehole was sunk at Ilaro, the women of the village no longer walked four "
           "kilometres to the stream at dawn. Within a year the girls who had carried water were in class before the "
           "first bell, and the village head noted, with some pride, that the market now opened an hour earlier. "
           "Yet the old stream was not forgotten: on feast days the elders still gathered on its bank, as if the "
           "water there carried a memory that the pipe could not.</p></blockquote>")
COMP = [("What was the most direct effect of the borehole on the girls of the village?", "They reached school on time.",
         ["They sold water at the market.", "They stopped attending school.", "They moved to the stream."],
         "The passage says the girls were in class before the first bell."),
        ("The phrase <i>with some pride</i> suggests that the village head was", "pleased", ["angry", "indifferent", "ashamed"],
         "Noting something with pride shows that he was pleased."),
        ("Why did the elders still gather at the stream?", "It held meaning for them beyond its water.",
         ["The borehole water was unsafe.", "The market was held there.", "They had no other meeting place."],
         "The last sentence says the stream carried a memory that the pipe could not."),
        ("The word <i>sunk</i>, as used in the passage, means", "drilled", ["drowned", "lowered", "hidden"],
         "A borehole is sunk, that is drilled, into the ground."),
        ("Which title best suits the passage?", "Water and change at Ilaro", ["The lazy girls of Ilaro", "Feast days", "How to drill a well"],
         "The passage is about the changes the borehole brought to Ilaro.")]
add_fixed("Use of English", 2019, [(stem + "</p>", right, wrong, why) for stem, right, wrong, why in COMP],
          PASSAGE + "<p>", html=True)
add_withdrawn("Use of English", "Choose the option nearest in meaning: The result was rather FORTUITOUS.",
              ["lucky", "accidental", "planned", "fortunate"],
              "Both 'accidental' and 'lucky' are defended by different dictionaries, so this item is not scored.")
add_withdrawn("Use of English", "Fill the gap: The data ____ inconclusive.", ["is", "are", "were being", "has"],
              "'Data' is used both as singular and as plural, so this item is not scored.")
assert qid - 2001 == 60, qid - 2001

# ---------------------------------------------------------------- Mathematics 2019 (40)
qid = 3001
IMG_M = [
    ("![](/static/circle-radius-7.png)\n\nThe circle above has radius 7 cm. Find its area. (Take π = 22/7)",
     "154 cm²", ["44 cm²", "49 cm²", "308 cm²"], "Area = πr² = 22/7 × 7 × 7 = 154 cm²."),
    ("![](/static/right-triangle-6-8.png)\n\nIn the right-angled triangle above, find the length of the hypotenuse.",
     "10 cm", ["12 cm", "14 cm", "9 cm"], "By Pythagoras, √(6² + 8²) = √100 = 10 cm."),
    ("![](/static/bar-chart-scores.png)\n\nThe bar chart shows the number of students who scored each mark. How many students scored 4?",
     "8", ["5", "6", "3"], "The bar above mark 4 reaches 8."),
]
add_fixed("Mathematics", 2019, IMG_M, image=True)


def linear():
    a, x, b = rng.randint(2, 9), rng.randint(-6, 12), rng.randint(1, 20)
    c = a * x + b
    return (f"Solve for x: {a}x + {b} = {c}", str(x), [str(x + 1), str(x - 2), str(-x if x else 3)],
            f"Subtract {b} from both sides: {a}x = {c - b}; divide by {a}: x = {x}.")


def percentage():
    p, n = rng.choice([5, 10, 12, 15, 20, 25, 30, 40]), rng.choice([200, 250, 400, 600, 800, 1200])
    v = p * n // 100
    return f"Find {p}% of ₦{n}.", f"₦{v}", [f"₦{v + p}", f"₦{v * 2}", f"₦{v - p}"], f"{p}/100 × {n} = {v}, so ₦{v}."


def indices():  # written in HTML
    b, m, n = rng.randint(2, 5), rng.randint(2, 6), rng.randint(1, 4)
    return (f"<p>Simplify {b}<sup>{m}</sup> × {b}<sup>{n}</sup>.</p>", f"{b}<sup>{m + n}</sup>",
            [f"{b}<sup>{m * n}</sup>", f"{b}<sup>{m - n}</sup>", f"{b * 2}<sup>{m + n}</sup>"],
            f"<p>Add the powers of the same base: {b}<sup>{m}+{n}</sup> = {b}<sup>{m + n}</sup>.</p>")


def mean_of_data():
    data = [rng.randint(1, 20) for _ in range(5)]
    while sum(data) % 5:
        data[0] += 1
    mean = sum(data) // 5
    wrong = [str(mean + 1), str(mean - 1), str(max(data))] if max(data) not in (mean, mean + 1, mean - 1) else [str(mean + 1), str(mean - 1), str(mean + 3)]
    return ("Find the mean of " + ", ".join(map(str, data)) + ".", str(mean), wrong,
            f"The sum is {sum(data)}; dividing by 5 gives {mean}.")


def simple_interest():
    p, r, t = rng.choice([1000, 2000, 5000, 8000]), rng.choice([2, 4, 5, 8, 10]), rng.randint(2, 5)
    i = p * r * t // 100
    return (f"Find the simple interest on ₦{p} at {r}% per annum for {t} years.", f"₦{i}",
            [f"₦{i + p // 10}", f"₦{p * r // 100}", f"₦{i * 2}"], f"I = PRT/100 = {p} × {r} × {t} / 100 = ₦{i}.")


def probability():  # with a table in HTML
    red, blue = rng.randint(2, 9), rng.randint(2, 9)
    tot = red + blue
    wrong = [frac(blue, tot), frac(red, blue), frac(1, tot)] if red != blue else [frac(1, tot), frac(red + 1, tot), frac(red, tot + 1)]
    return (f"<p>A bag holds the balls shown below. One ball is picked at random. What is the probability that it is red?</p>"
            f"<table border=\"1\"><tr><th>Colour</th><th>Number</th></tr><tr><td>Red</td><td>{red}</td></tr>"
            f"<tr><td>Blue</td><td>{blue}</td></tr></table>", frac(red, tot), wrong,
            f"There are {tot} balls, {red} of them red, so the probability is {red}/{tot}" + ("" if frac(red, tot) == f"{red}/{tot}" else f" = {frac(red, tot)}") + ".")


add_drawn("Mathematics", 7, linear)
add_drawn("Mathematics", 6, percentage)
add_drawn("Mathematics", 6, indices, html=True)
add_drawn("Mathematics", 6, mean_of_data)
add_drawn("Mathematics", 5, simple_interest)
add_drawn("Mathematics", 6, probability, html=True)
add_withdrawn("Mathematics", "Which of these numbers is both a perfect square and a perfect cube?", ["64", "16", "27", "8"],
              "64 (and also 1) qualifies; the key for this item was withdrawn, so it is not scored.")
assert qid - 3001 == 40, qid - 3001

# ---------------------------------------------------------------- Physics 2019 (40)
qid = 4001
IMG_P = [
    ("![](/static/circuit-12v-4ohm.png)\n\nIn the circuit above, a 12 V battery drives a current through a 4 Ω resistor. Find the current.",
     "3 A", ["48 A", "0.33 A", "16 A"], "I = V / R = 12 / 4 = 3 A."),
    ("![](/static/velocity-time.png)\n\nThe velocity-time graph shows a car accelerating uniformly from rest to 20 m/s in 10 s. Find the distance covered.",
     "100 m", ["200 m", "2 m", "30 m"], "Distance is the area under the graph: ½ × 10 × 20 = 100 m."),
]
add_fixed("Physics", 2019, IMG_P, image=True)


def final_velocity():  # v = u + at
    u, a, t = rng.randint(0, 10), rng.randint(1, 5), rng.randint(2, 8)
    v = u + a * t
    return (f"A body moving at {u} m/s accelerates uniformly at {a} m/s² for {t} s. Find its final velocity.", f"{v} m/s",
            [f"{u * a * t + 1} m/s", f"{a * t} m/s" if u else f"{v + 2} m/s", f"{v + a} m/s"],
            f"v = u + at = {u} + {a} × {t} = {v} m/s.")


def density():
    m, vol = rng.choice([200, 400, 540, 800, 1000]), rng.choice([20, 40, 50, 100])
    d = m / vol
    return (f"A block of mass {m} g has a volume of {vol} cm³. Find its density.", f"{d:g} g/cm³",
            [f"{m * vol} g/cm³", f"{vol / m:.2g} g/cm³", f"{d * 2:g} g/cm³"],
            f"Density = mass / volume = {m} / {vol} = {d:g} g/cm³.")


def wave_speed():
    f, lam = rng.choice([50, 100, 200, 250, 500]), rng.choice([0.5, 1.5, 2, 3, 4])
    v = f * lam
    return (f"A wave of frequency {f} Hz has a wavelength of {lam:g} m. Find its speed.", f"{v:g} m/s",
            [f"{f / lam:g} m/s", f"{v * 2:g} m/s", f"{f + lam:g} m/s"], f"v = fλ = {f} × {lam:g} = {v:g} m/s.")


def power():
    w, t = rng.choice([600, 1200, 1800, 3000, 4800]), rng.choice([10, 20, 30, 60])
    p = w / t
    return (f"A machine does {w} J of work in {t} s. What is its power?", f"{p:g} W",
            [f"{w * t} W", f"{p * 2:g} W", f"{p / 2:g} W"], f"Power = work / time = {w} / {t} = {p:g} W.")


def heat():  # in HTML
    m, c, dt = rng.choice([2, 3, 5]), rng.choice([400, 900, 4200]), rng.choice([5, 10, 20])
    q = m * c * dt
    return (f"<p>How much heat raises the temperature of {m} kg of a substance of specific heat capacity "
            f"{c} J kg<sup>-1</sup> K<sup>-1</sup> by {dt} K?</p>", f"{q} J", [f"{m * c} J", f"{q * 2} J", f"{c * dt} J"],
            f"<p>Q = mcΔθ = {m} × {c} × {dt} = {q} J.</p>")


add_drawn("Physics", 7, final_velocity)
add_drawn("Physics", 6, density)
add_drawn("Physics", 6, wave_speed)
add_drawn("Physics", 6, power)
add_drawn("Physics", 6, heat, html=True)
FACTS_P = [("Which of these is a vector quantity?", "Velocity", ["Speed", "Mass", "Energy"], "Velocity has both size and direction."),
           ("The SI unit of electric charge is the", "coulomb", ["ampere", "volt", "ohm"], "Charge is measured in coulombs."),
           ("Which colour of visible light has the longest wavelength?", "Red", ["Violet", "Blue", "Green"], "Red light has the longest wavelength in the visible band."),
           ("Sound cannot travel through", "a vacuum", ["water", "steel", "air"], "Sound needs a medium; a vacuum has none."),
           ("An object floats when its density is", "less than that of the liquid", ["greater than that of the liquid", "equal to its mass", "zero"], "A body less dense than the liquid floats."),
           ("Which instrument measures atmospheric pressure?", "Barometer", ["Hydrometer", "Ammeter", "Hygrometer"], "A barometer measures air pressure."),
           ]
add_fixed("Physics", 2019, FACTS_P)
add_withdrawn("Physics", "The unit of the quantity 'impulse' is the same as that of", ["momentum", "force", "power", "work"],
              "Impulse has the unit of momentum (N s); the key for this item was withdrawn, so it is not scored.")
assert qid - 4001 == 40, qid - 4001

# ---------------------------------------------------------------- Chemistry 2019 (40)
qid = 5001
IMG_C = [
    ("![](/static/heating-curve.png)\n\nThe heating curve shows a pure substance being heated. What happens along the flat part marked BC?",
     "The substance melts at constant temperature.", ["The substance cools.", "The temperature rises steadily.", "The substance decomposes."],
     "On a flat part of a heating curve the heat goes into changing state, so the temperature stays constant."),
]
add_fixed("Chemistry", 2019, IMG_C, image=True)
MOLAR = {"H2O": 18, "CO2": 44, "NaCl": 58.5, "CaCO3": 100, "NH3": 17, "H2SO4": 98, "NaOH": 40, "MgO": 40, "HCl": 36.5, "CH4": 16}


def molar_mass(formula, mm):  # HTML subscripts
    html_f = "".join(f"<sub>{ch}</sub>" if ch.isdigit() else ch for ch in formula)
    return (f"<p>What is the molar mass of {html_f}? (H = 1, C = 12, N = 14, O = 16, Na = 23, Mg = 24, S = 32, Cl = 35.5, Ca = 40)</p>",
            f"{mm:g} g/mol", [f"{mm + 2:g} g/mol", f"{mm * 2:g} g/mol", f"{mm - 1:g} g/mol"],
            f"<p>Add the relative atomic masses of the atoms in {html_f}: {mm:g} g/mol.</p>")


def moles():
    mm = rng.choice([18, 44, 40, 100, 16])
    n = rng.choice([0.5, 1, 2, 3, 4])
    m = mm * n
    return (f"How many moles are there in {m:g} g of a compound of molar mass {mm} g/mol?", f"{n:g} mol",
            [f"{n * 2:g} mol", f"{m * mm:g} mol", f"{n + 1:g} mol"], f"Moles = mass / molar mass = {m:g} / {mm} = {n:g} mol.")


def concentration():
    n, v = rng.choice([0.1, 0.2, 0.5, 1]), rng.choice([250, 500, 1000])
    c = n / (v / 1000)
    return (f"{n:g} mol of a solute is dissolved to make {v} cm³ of solution. Find the concentration.", f"{c:g} mol/dm³",
            [f"{n * v:g} mol/dm³", f"{c / 2:g} mol/dm³", f"{c + 1:g} mol/dm³"],
            f"Concentration = moles / volume in dm³ = {n:g} / {v / 1000:g} = {c:g} mol/dm³.")


add_fixed("Chemistry", 2019, [molar_mass(formula, mm) for formula, mm in MOLAR.items()], html=True)
add_drawn("Chemistry", 8, moles)
add_drawn("Chemistry", 6, concentration)
FACTS_C = [("Which gas turns lime water milky?", "Carbon(IV) oxide", ["Oxygen", "Hydrogen", "Nitrogen"], "CO₂ forms insoluble calcium carbonate with lime water."),
           ("The pH of a neutral solution at 25 °C is", "7", ["0", "14", "1"], "Pure water at 25 °C has pH 7."),
           ("Which of these is an alkali metal?", "Sodium", ["Calcium", "Iron", "Aluminium"], "Sodium is in group 1, the alkali metals."),
           ("The process by which a solid changes directly to a gas is", "sublimation", ["evaporation", "condensation", "fusion"], "Sublimation skips the liquid state."),
           ("Isotopes of an element differ in their number of", "neutrons", ["protons", "electrons", "shells"], "Isotopes have the same protons but different neutrons."),
           ("Rusting of iron requires", "water and oxygen", ["oxygen only", "water only", "carbon(IV) oxide only"], "Iron rusts only when both water and oxygen are present."),
           ("Which separation method suits a mixture of sand and water?", "Filtration", ["Distillation", "Chromatography", "Sublimation"], "Insoluble sand is separated by filtration."),
           ("An element with electron configuration 2, 8, 1 is in group", "1", ["8", "2", "3"], "One outer electron places it in group 1."),
           ("The gas given off when zinc reacts with dilute hydrochloric acid is", "hydrogen", ["chlorine", "oxygen", "carbon(IV) oxide"], "Zn + 2HCl → ZnCl₂ + H₂."),
           ("Which of these is a noble gas?", "Argon", ["Nitrogen", "Fluorine", "Oxygen"], "Argon is in group 0 (18)."),
           ("Hard water contains dissolved salts of", "calcium and magnesium", ["sodium and potassium", "iron and copper", "lead and zinc"], "Ca²⁺ and Mg²⁺ ions make water hard."),
           ("An acid is a substance that in water produces", "hydrogen ions", ["hydroxide ions", "oxide ions", "chloride ions"], "Acids release H⁺ (as H₃O⁺) in water."),
           ("Which particle has a negative charge?", "Electron", ["Proton", "Neutron", "Nucleus"], "The electron is negatively charged."),
           ("Catalysts speed up reactions by", "lowering the activation energy", ["raising the temperature", "adding more reactant", "increasing the yield"], "A catalyst offers a path of lower activation energy.")]
add_fixed("Chemistry", 2019, FACTS_C)
add_withdrawn("Chemistry", "Which of these is the most reactive halogen under all conditions?", ["Fluorine", "Chlorine", "Bromine", "Iodine"],
              "The item's wording ('under all conditions') made the key disputed, so it is not scored.")
assert qid - 5001 == 40, qid - 5001

# ---------------------------------------------------------------- practice sets
SETS = [
    {"id": 1, "name": "Quick drill", "description": "Every third question of each subject, for a short warm-up."},
    {"id": 2, "name": "Diagrams and tables", "description": "Questions with diagrams, tables and formatted text."},
    {"id": 3, "name": "Full revision", "description": None},
]
by_subject = {}
for q in questions:
    if q["year"] == 2019:
        by_subject.setdefault(q["subject"], []).append(q)
for subject, qs in by_subject.items():
    for i, q in enumerate(qs):
        sets = [3]
        if i % 3 == 0:
            sets.append(1)
        if q["format"] != "plain":
            sets.append(2)
        q["practice_sets"] = sets
for q in questions:
    q.setdefault("practice_sets", [])
    del q["format"]

bank = {
    "subjects": ["Use of English", "Mathematics", "Physics", "Chemistry"],
    "demo": {"subject": "Use of English", "year": 2017},
    "practice_sets": SETS,
    "questions": questions,
}
out = Path(__file__).resolve().parent.parent / "bank" / "bank.json"
out.write_text(json.dumps(bank, ensure_ascii=False, indent=1) + "\n", encoding="utf-8")
print(f"wrote {len(questions)} questions to {out}")
