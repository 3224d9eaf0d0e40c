#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace tuvek {

// The examination's keyboard, as in the computer-based test: A to D answer, N next, P previous, S opens
// the submit dialog, J the jump sheet, ? and F1 the key map; while the submit dialog is open, Y confirms
// and R returns. It watches every key press of the page's window (an application-wide filter) and takes
// the ones it acts on.
//
// Rules, in order: only key presses count (repeats and releases do not); Control, Alt and Meta keep a key
// from acting (Shift and Caps Lock do not matter: keys are matched by the letter they stand for). With
// the submit dialog open, the first Y or R acts and every later key is swallowed until the dialog
// closes; other keys pass. Otherwise nothing acts while the page is not the top-most screen, a popup
// that takes the keyboard (a dialog, a sheet, a menu: modal or focused) is over it, or the focus is in a
// text field or in an item that takes typed keys itself (one that declares `takesTypedKeys: true`, the
// calculator): the keys then go there, Escape included. Tooltips never stop the keys. Letters are
// swallowed while answers are locked, and a letter the current question has no option for does nothing.
// Escape (and the Back key) on the bare page is the platform's back action, which the page turns into its
// leave question.
class ExamKeyboard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *page READ page WRITE setPage NOTIFY pageChanged)
    // The page is the current screen (the QML binds StackView.status === StackView.Active).
    Q_PROPERTY(bool pageActive MEMBER m_pageActive NOTIFY pageActiveChanged)
    Q_PROPERTY(bool answersLocked MEMBER m_answersLocked NOTIFY answersLockedChanged)
    Q_PROPERTY(bool submitDialogOpen READ submitDialogOpen WRITE setSubmitDialogOpen NOTIFY submitDialogOpenChanged)
    // The letters of the current question's options.
    Q_PROPERTY(QStringList optionLetters MEMBER m_optionLetters NOTIFY optionLettersChanged)

public:
    enum class Action { Pass, Swallow, Answer, Next, Previous, Submit, Confirm, Return, Back, Jump, KeyMap };
    Q_ENUM(Action)

    // What the page looks like when a key arrives.
    struct Situation {
        bool pageShown = true;
        bool somethingOver = false;     // a dialog, sheet or menu takes the keyboard
        bool typingFocused = false;     // a text field or the calculator has the focus
    };

    explicit ExamKeyboard(QObject *parent = nullptr);
    ~ExamKeyboard() override;

    // The decision for one key event (this may take the dialog's one Y or R). `letter` is set for Answer.
    Action decide(int key, Qt::KeyboardModifiers modifiers, bool press, bool autoRepeat,
                  const Situation &situation, QString *letter = nullptr);

    QQuickItem *page() const { return m_page; }
    void setPage(QQuickItem *page);
    bool submitDialogOpen() const { return m_submitDialogOpen; }
    void setSubmitDialogOpen(bool open);

    // True when a popup that takes the keyboard (a dialog, sheet or menu: modal, or holding the focus)
    // is open over the window's content. Tooltips and other popups that leave the focus where it is do
    // not count.
    static bool popupOpen(QQuickWindow *window);
    // True when the window's focused item is a text field or lies inside one, or inside an item whose
    // `takesTypedKeys` property is true.
    static bool typingFocused(QQuickWindow *window);

Q_SIGNALS:
    void answer(const QString &letter);
    void next();
    void previous();
    void submit();
    void confirm();
    void returnToExam();
    void back();
    void jump();
    void keyMap();

    void pageChanged();
    void pageActiveChanged();
    void answersLockedChanged();
    void submitDialogOpenChanged();
    void optionLettersChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QQuickItem> m_page;
    bool m_pageActive = true;
    bool m_answersLocked = false;
    bool m_submitDialogOpen = false;
    bool m_dialogKeyTaken = false;
    QStringList m_optionLetters;
};

} // namespace tuvek
