#pragma once

#include <QObject>

class QQuickItem;

namespace tuvek {

// Return and Enter press the focused button, as Space does: the Basic style takes only Space, but a
// keyboard user expects Return to press the button that has the focus (a dialog's main button, a
// jump sheet's subject row, a navigator cell). An application-wide filter: installed once, it turns a
// Return or Enter press (no modifier but the keypad's, not a repeat) that reaches a window whose focused
// item is an enabled button into that button's own Space press and release. Keys the page or a dialog
// handles itself (a text field's Return) are not buttons and pass unchanged.
class ButtonKeys : public QObject
{
    Q_OBJECT
public:
    // Installs the filter on the application once; later calls do nothing.
    static void install();
    // True when `item` is an enabled, visible button (any AbstractButton: push, tool, radio, delegate).
    static bool isPressableButton(const QQuickItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};

} // namespace tuvek
