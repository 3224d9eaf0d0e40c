// The seed's documents and messages.
#include "Seed.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonObject>

namespace tuvek::refservice {

namespace {

// Turns text into a PDF literal string. It converts the text to Latin-1 bytes and doubles
// backslashes first, so the backslashes added before brackets are not doubled again. It then
// escapes each bracket and wraps the whole string in brackets, so "a(b)" becomes "(a\(b\))".
QByteArray pdfString(const QString &text)
{
    QByteArray out = text.toLatin1();
    out.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
    return '(' + out + ')';
}

} // namespace

// Writes the file by hand: a content stream, six objects numbered from 1 in list order, then a
// cross-reference table of their byte offsets and the trailer. The references "2 0 R" to "6 0 R"
// inside the objects depend on that order, so inserting or moving an object means renumbering
// every reference.
QByteArray simplePdf(const QString &title, const QStringList &lines)
{
    // Text starts 72 points from the left edge and 780 up. The title is set in F2, the bold face,
    // at 16 points; the body follows in F1 at 11 points, 30 points lower.
    QByteArray content = "BT\n/F2 16 Tf\n72 780 Td\n" + pdfString(title) + " Tj\n/F1 11 Tf\n0 -30 Td\n";
    for (const QString &line : lines)
        content += pdfString(line) + " Tj\n0 -16 Td\n";
    content += "ET\n";
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
        "/Resources << /Font << /F1 4 0 R /F2 5 0 R >> >> /Contents 6 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
    };
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Each object's offset is recorded before it is appended, counted from the first byte of
        // the file.
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // The table holds entry 0 as the free-list head plus one entry per object, so six objects give
    // "0 7".
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // Size matches the table's entry count, and startxref points at the byte where "xref" begins.
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

void seedDocuments(const QString &folder)
{
    QDir dir(folder);
    // An existing folder, even an empty one, is left alone, so samples a user deleted or edited
    // are never rewritten.
    if (dir.exists())
        return;
    // Creates the folder together with any missing parents.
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
        // Names are read as UTF-8. A file that cannot be opened is skipped without an error, and
        // the remaining files are still written.
        QFile f(dir.filePath(QString::fromUtf8(d.name)));
        if (f.open(QIODevice::WriteOnly))
            f.write(d.text);
    }
    // This name holds spaces and brackets, alongside the generated PDF content.
    QFile pdf(dir.filePath(QStringLiteral("Past Questions (2019) Mathematics.pdf")));
    if (pdf.open(QIODevice::WriteOnly))
        pdf.write(simplePdf(QStringLiteral("Past Questions (2019): Mathematics"),
                            {"Answer every question. Each question carries equal marks.", "",
                             "1. Simplify 2^3 x 2^4.",
                             "    A. 2^7     B. 2^12     C. 4^7     D. 4^12", "",
                             "2. Solve for x: 3x - 7 = 11.",
                             "    A. 4     B. 6     C. 7     D. 18", "",
                             "3. Find the mean of 4, 7, 9, 10 and 15.",
                             "    A. 7     B. 9     C. 10     D. 11", "",
                             "4. A circle has a radius of 7 cm. Find its area (take pi = 22/7).",
                             "    A. 44 sq. cm     B. 88 sq. cm     C. 154 sq. cm     D. 308 sq. cm", "",
                             "5. Given that log 2 = 0.3010, find log 8.",
                             "    A. 0.0903     B. 0.6020     C. 0.9030     D. 2.4080", "",
                             "6. A trader buys a radio for N4,000 and sells it for N5,000. Find the profit per cent.",
                             "    A. 20%     B. 22.5%     C. 25%     D. 30%", "",
                             "Answers: 1 A, 2 B, 3 B, 4 C, 5 C, 6 C."}));
}

namespace {

// Points at static texts; a list of these is turned into JSON by messageList.
struct Message
{
    const char *title; // null: sent without a title
    const char *text;
};

// The messages with ids from 1 in list order, sent `hours` apart from `start`; the `undated` ids have no
// send time.
QJsonArray messageList(const QList<Message> &messages, const QDateTime &start, int hours, const QList<int> &undated = {})
{
    QJsonArray out;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        // Ids start at 1 and follow list order.
        const int id = int(i) + 1;
        const Message &m = messages.at(i);
        out.append(QJsonObject{
            {"id", id},
            {"title", m.title ? QJsonValue(QString::fromUtf8(m.title)) : QJsonValue()},
            {"message", QString::fromUtf8(m.text)},
            {"sent_at", undated.contains(id) ? QJsonValue()
                                             : QJsonValue(start.addSecs(qint64(i) * hours * 3600).toString(Qt::ISODate))}});
    }
    return out;
}

} // namespace

// Builds 42 candidate messages from two sources: ids with their own written text, and a rotation
// of short tips for every other id.
QJsonArray candidateMessages()
{
    // Short tips, taken in turn where no particular message is written.
    static const Message tips[] = {
        {"Practice tip", "Answer the questions you know first, then return to the hard ones before time runs out."},
        {"Time management", "In the timed examination you have about 40 seconds for each question. If one takes "
                            "longer than a minute, move on and come back to it."},
        {"Mathematics", "Write every step of a calculation on your rough sheet. Most wrong answers come from a slip "
                        "in the middle, not from the wrong method."},
        {"Chemistry", "Learn the first twenty elements with their symbols and valencies; many questions expect you "
                      "to know them."},
        {"Physics", "Check the units of your answer. If a speed comes out in kilograms, the formula was wrong."},
        {"Weekly challenge", "This week: finish two practice sets with at least 70% in every subject."},
        {"Review your mistakes", "The review after each session lists every question you missed with its "
                                 "explanation. Ten minutes there is worth an hour of new questions."},
    };
    // Eleven ids have written texts; the other 31 ids take tips.
    const QHash<int, Message> written{
        {1, {"Welcome to TUVEK JAMB AI",
             "Welcome! Start with an untimed practice in your strongest subject to get used to the screen, then "
             "take a full timed examination across your four subjects."}},
        {7, {nullptr, "Keep a steady pace. Short daily practice beats one long session a week."}},
        {14, {nullptr, "Sleep is part of your preparation: a rested mind reads questions more carefully."}},
        {18, {"Service notice",
              "Practice was unavailable on Sunday from 2:00 AM to 3:30 AM for maintenance. Answers you gave "
              "during that time were kept on your computer and sent when the connection came back."}},
        {21, {nullptr, "Read every option before you choose. The first answer that looks right is not always "
                       "the best one."}},
        {25, {"Use of English: comprehension",
              "Read the questions before the passage. You will know what to look for, and you will not need to "
              "read the passage twice."}},
        {28, {nullptr, "Reminder: review the questions you missed. The review lists every wrong or unanswered "
                       "question with its explanation."}},
        {33, {"Registration reminder",
              "UTME registration closes soon. Check that your profile code, NIN and chosen institution are "
              "correct before you pay; corrections after registration cost extra."}},
        {37, {nullptr, "Your practice streak is growing. Candidates who practise a little every day score higher "
                       "than those who cram in the last week."}},
        {40, {"New Physics questions",
              "We have added 40 Physics questions from the 2019 paper, with a worked solution for every one. Try "
              "them untimed with solutions first, then time yourself."}},
        {42, {"Mock examination this weekend",
              "A full timed mock examination opens this weekend. It covers your four subjects in 120 minutes, as "
              "at the CBT centre. Find a quiet place, put your phone away and start on time."}},
    };
    QList<Message> messages;
    int nextTip = 0;
    for (int id = 1; id <= 42; ++id)
        messages << (written.contains(id) ? written.value(id) : tips[nextTip++ % std::size(tips)]);
    // Messages are 36 hours apart from the start, with only id 3 left undated.
    return messageList(messages, QDateTime(QDate(2026, 9, 20), QTime(8, 30), Qt::UTC), 36, {3});
}

QJsonArray marketerMessages()
{
    // Built once on first call and reused by later calls; it holds 14 messages.
    static const QList<Message> messages{
        {"Welcome, marketer", "Your marketer account is active. Share your referral link with candidates; every "
                              "sign-up through it is credited to you."},
        {"How commission works", "Direct: your own sales. Indirect: sales of the marketers you recruited, and ₦500 "
                                 "when one of them joins."},
        {"New referral", "A candidate signed up with your referral code and bought an exam pack."},
        {nullptr, "Statements are updated every evening. A sale made today shows tomorrow."},
        {"Commission paid", "₦3,000.00 has been paid to your bank account for your September sales."},
        {"New referral", "A candidate signed up with your referral code and bought full access for one year."},
        {"Marketer update", "Schools resume next week: a good time to visit study groups and lesson centres."},
        {"New marketer in your team", "A marketer you recruited has joined. You earn on their sales from now on."},
        {nullptr, "Tip: candidates trust results. Show them the practice screen and the review of missed "
                  "questions."},
        {"Commission paid", "₦2,000.00 has been paid to your bank account for your October sales."},
        {"New referral", "A candidate signed up with your referral code and bought full access for one year."},
        {"Marketer update", "UTME registration closes soon. Remind your candidates to practise with timed "
                            "examinations."},
        {"New referral", "A candidate signed up with your referral code and bought an exam pack."},
        {"Statement ready", "Your November statement is ready on the dashboard."},
    };
    // Messages are 48 hours apart and all dated, so the 14th is sent 624 hours after the first.
    return messageList(messages, QDateTime(QDate(2026, 10, 1), QTime(10, 0), Qt::UTC), 48);
}

} // namespace tuvek::refservice
