/*
 * Matches a review reply's items to questions kept from a finished session. questionKey reduces a
 * question text to a normalized key: pictures become file names, raised and lowered text is
 * marked, tags are dropped, character references are decoded and look-alike characters are
 * unified. drillItems indexes the kept questions by case-folded subject and by key. For each
 * review item it keeps the candidates whose options contain the review's correct letter and that
 * no earlier item used. It adopts a question only when all remaining candidates share the same
 * options.
 */
#include "providers/practice/ReviewMatch.h"

#include "models/Decode.h"

#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace tuvek {

using namespace Qt::StringLiterals;

namespace {

// Cuts the query or fragment and keeps the text after the last slash, so "/img/a.png?v=2" gives
// "a.png". With no slash, lastIndexOf gives -1 and the whole address is kept.
QString fileNameOf(QString address)
{
    address = address.trimmed();
    const qsizetype query = address.indexOf(QRegularExpression(u"[?#]"_s));
    if (query >= 0)
        address.truncate(query);
    if (address.startsWith("data:"_L1))
        return address.left(80); // an inline picture: its start tells it apart well enough
    return address.mid(address.lastIndexOf(u'/') + 1);
}

// Replaces decimal references (up to 7 digits), hex references (up to 6 digits) and the named
// references in the table. For example, "&#x41;" becomes "A" and "&nbsp;" becomes a plain space.
// Any other match is left in place.
QString decodeReferences(const QString &text)
{
    static const QRegularExpression reference(u"&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[a-zA-Z]{2,8});"_s);
    static const QHash<QString, QString> named{{u"amp"_s, u"&"_s},   {u"lt"_s, u"<"_s},     {u"gt"_s, u">"_s},
                                               {u"quot"_s, u"\""_s}, {u"apos"_s, u"'"_s},   {u"nbsp"_s, u" "_s},
                                               {u"ndash"_s, u"-"_s}, {u"mdash"_s, u"-"_s},  {u"lsquo"_s, u"'"_s},
                                               {u"rsquo"_s, u"'"_s}, {u"ldquo"_s, u"\""_s}, {u"rdquo"_s, u"\""_s},
                                               {u"times"_s, u"×"_s}, {u"divide"_s, u"÷"_s}, {u"deg"_s, u"°"_s}};
    QString out;
    qsizetype last = 0;
    auto it = reference.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1);
        QString replacement;
        if (name.startsWith(u'#')) {
            bool ok = false;
            const uint code = name.startsWith("#x"_L1) || name.startsWith("#X"_L1) ? name.mid(2).toUInt(&ok, 16)
                                                                                   : name.mid(1).toUInt(&ok, 10);
            // Zero, surrogate halves and values above 0x10FFFF form no character, so replacement
            // stays null and the reference is kept.
            if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
                const char32_t c = code;
                replacement = QString::fromUcs4(&c, 1);
            }
        } else {
            replacement = named.value(name);
        }
        if (replacement.isNull())
            continue; // unknown: stays as written
        // Copies the text between the previous replaced reference and this one. Skipped references
        // fall inside this span, which is how they survive verbatim.
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += replacement;
        last = m.capturedEnd();
    }
    // The tail after the last replaced reference; with no replacements this is the whole text.
    out += QStringView(text).mid(last);
    return out;
}

// Equal option counts, and position by position the same letter (case matters) and the same key of
// the option text.
bool sameOptions(const PackQuestion &a, const PackQuestion &b)
{
    if (a.options.size() != b.options.size())
        return false;
    for (qsizetype i = 0; i < a.options.size(); ++i) {
        if (a.options.at(i).letter != b.options.at(i).letter
            || reviewmatch::questionKey(a.options.at(i).text) != reviewmatch::questionKey(b.options.at(i).text))
            return false;
    }
    return true;
}

// The option letter that `letter` names (letter case aside), or none.
std::optional<QString> optionLetter(const PackQuestion &q, const QString &letter)
{
    // Both sides are trimmed and compared without case, but the option's own spelling is returned,
    // so " b " finds and returns "B".
    for (const PackOption &o : q.options)
        if (o.letter.trimmed().compare(letter.trimmed(), Qt::CaseInsensitive) == 0)
            return o.letter;
    return std::nullopt;
}

QString textAt(const QJsonObject &item, QLatin1StringView key)
{
    // An absent result becomes a null QString, which the callers' isEmpty checks treat as empty.
    return decode::textOf(item.value(key)).value_or(QString());
}

} // namespace

QString reviewmatch::questionKey(const QString &text)
{
    static const QRegularExpression markdownImage(uR"(!\[[^\]]*\]\(([^)]+)\))"_s);
    static const QRegularExpression imgTag(uR"re(<img\b[^>]*?\bsrc\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+))[^>]*>)re"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression sup(uR"(<sup\b[^>]*>)"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression sub(uR"(<sub\b[^>]*>)"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression block(
        uR"(</?(?:p|br|div|li|ul|ol|tr|td|th|table|tbody|thead|h[1-6]|hr|blockquote|pre)\b[^>]*>)"_s,
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(uR"(<[a-zA-Z/!][^>]*>)"_s);
    static const QRegularExpression spaces(uR"(\s+)"_s);
    // Matches one space that has a non-letter, non-digit character on either side. Removing these
    // turns "x = 2 ." into "x=2.", and the spaces around picture markers go too.
    static const QRegularExpression spaceBesidePunctuation(uR"( (?=[^\p{L}\p{N}])|(?<=[^\p{L}\p{N}]) )"_s);

    QString s = text;
    // Pictures are part of the question: keep each as its file name.
    auto replaceAll = [&s](const QRegularExpression &re, auto replacement) {
        QString out;
        qsizetype last = 0;
        auto it = re.globalMatch(s);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            out += QStringView(s).mid(last, m.capturedStart() - last);
            out += replacement(m);
            last = m.capturedEnd();
        }
        out += QStringView(s).mid(last);
        s = out;
    };
    // Wraps the file name in U+0001 markers with spaces around them, so a picture never fuses with
    // the neighbouring words. Those spaces are removed later beside the markers.
    const auto picture = [](const QString &address) { return u" \u0001"_s + fileNameOf(address) + u"\u0001 "_s; };
    replaceAll(markdownImage, [&](const QRegularExpressionMatch &m) { return picture(m.captured(1)); });
    replaceAll(imgTag, [&](const QRegularExpressionMatch &m) {
        // Only one of the three src forms (double-quoted, single-quoted or unquoted) is captured;
        // the other two captures are empty, so joining all three yields the address.
        return picture(m.captured(1) + m.captured(2) + m.captured(3));
    });
    // Raised and lowered text stays marked ("x<sup>2</sup>" is not "x2"); blocks end words; other tags
    // only style the text.
    replaceAll(sup, [](const QRegularExpressionMatch &) { return u"^"_s; });
    replaceAll(sub, [](const QRegularExpressionMatch &) { return u"_"_s; });
    replaceAll(block, [](const QRegularExpressionMatch &) { return u" "_s; });
    // Runs after the sup, sub and block passes, so those tags are already markers. Here every
    // remaining tag vanishes, including the closing "</sup>" that the sup pattern leaves:
    // "x<sup>2</sup>" ends as "x^2".
    replaceAll(tag, [](const QRegularExpressionMatch &) { return QString(); });
    // Decoding comes after tag removal, so an encoded "&lt;b&gt;" stays as literal text instead of
    // being stripped as a tag.
    s = decodeReferences(s);
    // NFC composes "e" followed by a combining acute into a single "é", so differently composed
    // copies give the same key.
    s = s.normalized(QString::NormalizationForm_C);
    QString unified;
    unified.reserve(s.size());
    // Maps typographic single quotes, primes, grave and acute accents to ', double quotes and the
    // double prime to ", and hyphen and dash variants and the minus sign to -. Zero-width
    // characters and the soft hyphen are dropped, and any other whitespace becomes a plain space.
    for (const QChar c : std::as_const(s)) {
        switch (c.unicode()) {
        case 0x2018: case 0x2019: case 0x201A: case 0x2032: case 0x0060: case 0x00B4:
            unified += u'\'';
            break;
        case 0x201C: case 0x201D: case 0x201E: case 0x2033:
            unified += u'"';
            break;
        case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2212:
            unified += u'-';
            break;
        case 0x200B: case 0x200C: case 0x200D: case 0x2060: case 0xFEFF: case 0x00AD:
            break; // invisible
        default:
            unified += c.isSpace() ? QChar(u' ') : c;
        }
    }
    // Collapses runs of spaces to one and trims the ends before the punctuation pass.
    s = unified.replace(spaces, u" "_s).trimmed();
    s.replace(spaceBesidePunctuation, QString());
    return s;
}

QList<DrillItem> reviewmatch::drillItems(const QJsonObject &review, const std::optional<KeptSession> &kept)
{
    // The kept questions by subject (letter case and spaces aside) and key.
    struct Candidate {
        // Points into kept->packs, which outlives this call.
        const PackQuestion *question;
        QString subject;
    };
    QHash<QString, QHash<QString, QList<Candidate>>> bySubject;
    QHash<QString, QList<Candidate>> anySubject;
    if (kept) {
        for (auto it = kept->packs.cbegin(); it != kept->packs.cend(); ++it) {
            // Trimmed and case-folded, so " Biology" and "biology" share one bucket.
            const QString subject = it.key().trimmed().toCaseFolded();
            for (const PackQuestion &q : it.value()) {
                const QString key = questionKey(q.questionText);
                // A text with an empty key (for example, markup only) is not indexed and can never
                // be matched.
                if (key.isEmpty())
                    continue;
                bySubject[subject][key].append({&q, it.key()});
                // Each question goes both into its subject's bucket and into the pool used when
                // the review names a subject that was not kept.
                anySubject[key].append({&q, it.key()});
            }
        }
    }

    QList<DrillItem> items;
    QSet<const PackQuestion *> used;
    for (const QJsonValue &v : review.value("to_review_list"_L1).toArray()) {
        const QJsonObject item = v.toObject();
        DrillItem d;
        d.subject = textAt(item, "subject"_L1);
        d.questionText = textAt(item, "question_text"_L1);
        d.correctAnswer = textAt(item, "correct_answer"_L1).trimmed();
        const QString explanation = textAt(item, "explanation"_L1);
        // The server's placeholder counts as no explanation, so a kept question's explanation can
        // fill it in below.
        d.explanation = explanation == "No explanation available."_L1 ? QString() : explanation;
        const bool missed = textAt(item, "status"_L1).toLower().contains("missed"_L1);
        // Only an item whose status contains "missed" (in any case) keeps the user's answer.
        d.yourAnswer = missed ? textAt(item, "user_answer"_L1).trimmed() : QString();
        // An item without a correct answer is dropped rather than appended.
        if (d.correctAnswer.isEmpty())
            continue;

        const QString key = questionKey(d.questionText);
        const QString subject = d.subject.trimmed().toCaseFolded();
        // An empty key gives no candidates. A kept subject gives only that subject's questions
        // with the key, or none. A subject not kept at all searches the key across every subject.
        QList<Candidate> found = key.isEmpty() ? QList<Candidate>()
                                 : bySubject.contains(subject) ? bySubject.value(subject).value(key)
                                                               : anySubject.value(key);
        // Only questions that can be graded against the review's answer, and not used by another item.
        QList<Candidate> fitting;
        for (const Candidate &c : std::as_const(found)) {
            const std::optional<QString> letter = optionLetter(*c.question, d.correctAnswer);
            // used makes each kept question serve at most one item, and earlier review items take
            // precedence.
            if (!letter || used.contains(c.question))
                continue;
            // A kept question that records its own answer must agree with the review's letter. One
            // without a recorded answer passes on the option letter alone.
            if (c.question->correctAnswer
                && c.question->correctAnswer->trimmed().compare(*letter, Qt::CaseInsensitive) != 0)
                continue;
            fitting.append(c);
        }
        // The candidates left can be copies of one question, such as the same key in two packs.
        // They count as one only when each has the same options as the first; otherwise the item
        // stays unmatched.
        const bool oneQuestion = !fitting.isEmpty()
            && std::all_of(fitting.cbegin(), fitting.cend(),
                           [&](const Candidate &c) { return sameOptions(*c.question, *fitting.first().question); });
        if (oneQuestion) {
            // Only the first fitting candidate is adopted and marked used, so identical copies
            // remain available to later items.
            const PackQuestion &q = *fitting.first().question;
            used.insert(&q);
            d.options = q.options;
            // This cannot be empty, because the candidate passed the same optionLetter check when
            // filtered. The call swaps the review's spelling for the option's own, so " c" becomes
            // "C".
            d.correctAnswer = *optionLetter(q, d.correctAnswer);
            if (d.explanation.isEmpty() && q.explanation && *q.explanation != "No explanation available."_L1)
                d.explanation = *q.explanation;
            if (!d.yourAnswer.isEmpty())
                d.yourAnswer = optionLetter(q, d.yourAnswer).value_or(d.yourAnswer);
        }
        // Unmatched items are appended too, without options, so the list keeps the review's order.
        items.append(d);
    }
    return items;
}

} // namespace tuvek
