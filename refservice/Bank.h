#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace tuvek::refservice {

// One question of the sample bank. `correctAnswer` is empty for items whose key was withdrawn; those
// are served but never scored.
struct BankQuestion
{
    int id = 0;
    QString subject;
    int year = 0;
    QString text;
    QList<QPair<QString, QString>> options; // letter -> text, in display order
    QString correctAnswer;
    QString explanation;
    QList<int> practiceSets;
};

struct PracticeSet
{
    int id = 0;
    QString name;
    QString description; // empty: sent as null
};

// The sample question bank (read from the embedded bank.json) plus the synthetic pack generator.
class Bank
{
public:
    // Loads the embedded bank; aborts the program with a message if it is damaged.
    static const Bank &instance();

    const QStringList &subjects() const { return m_subjects; }
    const QList<PracticeSet> &practiceSets() const { return m_sets; }
    QString demoSubject() const { return m_demoSubject; }
    int demoYear() const { return m_demoYear; }

    const BankQuestion *question(int id) const;
    QList<int> yearsFor(const QString &subject) const;   // newest first
    QList<int> questionIds(const QString &subject, int year) const;
    QList<int> setQuestionIds(const QString &subject, int setId) const;
    bool hasSet(int setId) const;

    // One question as a pack entry; `reveal` adds the correct answer and the explanation.
    QJsonObject packQuestion(int id, bool reveal) const;

private:
    Bank();
    QStringList m_subjects;
    QList<PracticeSet> m_sets;
    QString m_demoSubject;
    int m_demoYear = 0;
    QList<BankQuestion> m_questions;
    QHash<int, int> m_byId;
};

// A pack object of `count` generated questions (deterministic for a seed), for benchmarks:
// {"subject": "Synthetic", "questions": [...]}, with some HTML and image questions among them.
QJsonObject syntheticPack(int count, quint32 seed);

} // namespace tuvek::refservice
