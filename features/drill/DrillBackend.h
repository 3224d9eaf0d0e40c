#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tuvek {

class DrillHolder;

// The drill screen: the candidate's drill of missed questions (DrillHolder), one question at a time,
// answered with the exam keys; each answer is judged at once with the explanation. A card (a question
// without its options) shows its answer on request and is graded "Got it" / "Not yet". Works offline;
// nothing is sent anywhere.
class DrillBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // "loading", "none" (no drill of this candidate), "question", "done"
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString roundText READ roundText NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY changed)
    Q_PROPERTY(QString subject READ subject NOTIFY changed)
    Q_PROPERTY(QString questionText READ questionText NOTIFY changed)
    Q_PROPERTY(bool isCard READ isCard NOTIFY changed)
    Q_PROPERTY(QVariantList options READ options NOTIFY changed) // [{letter, text}]
    Q_PROPERTY(QStringList optionLetters READ optionLetters NOTIFY changed)
    Q_PROPERTY(QVariantList optionStates READ optionStates NOTIFY changed)
    Q_PROPERTY(bool answered READ answered NOTIFY changed)
    Q_PROPERTY(bool correct READ correct NOTIFY changed)
    Q_PROPERTY(QString chosenLetter READ chosenLetter NOTIFY changed)
    Q_PROPERTY(QString correctAnswer READ correctAnswer NOTIFY changed)
    Q_PROPERTY(QString explanation READ explanation NOTIFY changed)
    // A card's answer is shown.
    Q_PROPERTY(bool revealed READ revealed NOTIFY changed)
    // "In the examination you answered B." / "You did not answer this in the examination."
    Q_PROPERTY(QString examAnswerText READ examAnswerText NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    // False while Next has nowhere to go: the question shown is the only one of the round not answered.
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY changed)
    Q_PROPERTY(QString doneText READ doneText NOTIFY changed)

public:
    explicit DrillBackend(QObject *parent = nullptr);

    QString state() const;
    QString roundText() const;
    QString progressText() const;
    QString remainingText() const;
    QString subject() const;
    QString questionText() const;
    bool isCard() const;
    QVariantList options() const;
    QStringList optionLetters() const;
    QVariantList optionStates() const;
    bool answered() const;
    bool correct() const;
    QString chosenLetter() const;
    QString correctAnswer() const;
    QString explanation() const;
    bool revealed() const { return m_revealed; }
    QString examAnswerText() const;
    bool canGoBack() const;
    bool canGoForward() const;
    QString doneText() const;

    // The candidate's actions (option taps, buttons, keys).
    Q_INVOKABLE void answer(const QString &letter);
    Q_INVOKABLE void reveal();
    Q_INVOKABLE void grade(bool gotIt);
    Q_INVOKABLE void next();
    Q_INVOKABLE void previous();
    // Back to the screen the drill was opened from.
    Q_INVOKABLE void close();

    // The signed-in candidate's id, 0 for a guest.
    static qint64 currentOwner();

Q_SIGNALS:
    void changed();

private:
    bool ours() const;

    DrillHolder *m_holder;
    bool m_revealed = false;
    int m_shownItem = -1;
    int m_shownRound = 0;
};

} // namespace tuvek
