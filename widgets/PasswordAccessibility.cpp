#include "widgets/PasswordAccessibility.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QCoreApplication>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>

#include <algorithm>
#include <optional>

namespace tuvek {

namespace {

using namespace Qt::StringLiterals;

constexpr int kNormalEcho = 0; // TextInput.Normal; NoEcho, Password and PasswordEchoOnEdit hide the text

bool isTextInput(const QObject *object)
{
    return object && object->inherits("QQuickTextInput");
}

bool hidesText(const QObject *object)
{
    return isTextInput(object) && object->property("echoMode").toInt() != kNormalEcho;
}

// The item's `Accessible` attached object (a child of its item), or null when it sets none.
QObject *accessibleAttached(const QObject *item)
{
    for (QObject *child : item->children()) {
        for (const QMetaObject *mo = child->metaObject(); mo; mo = mo->superClass())
            if (qstrcmp(mo->className(), "QQuickAccessibleAttached") == 0)
                return child;
    }
    return nullptr;
}

bool ignored(const QObject *item)
{
    const QObject *attached = accessibleAttached(item);
    return attached && attached->property("ignored").toBool();
}

// The accessible children of `item` as Qt Quick lists them: each child item that is in the tree,
// or else its own children, in order.
void collectChildren(QQuickItem *item, QList<QAccessibleInterface *> &out)
{
    for (QQuickItem *child : item->childItems()) {
        QAccessibleInterface *iface = ignored(child) ? nullptr : QAccessible::queryAccessibleInterface(child);
        if (iface)
            out.append(iface);
        else
            collectChildren(child, out);
    }
}

// A text input as assistive technologies see it: the text shown (the dots of a field that hides its
// text), never the text typed.
class HiddenTextAccessible : public QAccessibleObject,
                             public QAccessibleTextInterface,
                             public QAccessibleEditableTextInterface
{
public:
    explicit HiddenTextAccessible(QQuickItem *item)
        : QAccessibleObject(item)
    {
    }

    QQuickItem *item() const { return static_cast<QQuickItem *>(object()); }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return nullptr;
    }

    QWindow *window() const override { return item()->window(); }

    QAccessibleInterface *parent() const override
    {
        QQuickWindow *window = item()->window();
        for (QQuickItem *p = item()->parentItem(); p; p = p->parentItem()) {
            if (window && p == window->contentItem())
                return QAccessible::queryAccessibleInterface(window);
            if (!ignored(p))
                if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(p))
                    return iface;
        }
        return nullptr;
    }
    int childCount() const override { return int(children().size()); }
    QAccessibleInterface *child(int index) const override { return children().value(index); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return int(children().indexOf(const_cast<QAccessibleInterface *>(child)));
    }

    QRect rect() const override
    {
        QQuickWindow *window = item()->window();
        if (!window)
            return {};
        const QRectF scene = item()->mapRectToScene(QRectF(0, 0, item()->width(), item()->height()));
        return QRect(window->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
    }

    QAccessible::Role role() const override { return QAccessible::EditableText; }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        const bool readOnly = item()->property("readOnly").toBool();
        s.focusable = true;
        s.focused = item()->hasActiveFocus();
        s.editable = !readOnly;
        s.readOnly = readOnly;
        s.selectableText = true;
        s.passwordEdit = hidesText(item());
        s.invisible = !item()->isVisible();
        s.offscreen = s.invisible;
        s.disabled = !item()->isEnabled();
        return s;
    }

    QString text(QAccessible::Text type) const override
    {
        const QObject *attached = accessibleAttached(item());
        switch (type) {
        case QAccessible::Name: {
            // The field's own name first: Qt Quick clears `Accessible.name` once a field hides its text.
            const QString own = item()->property("accessibleName").toString();
            if (!own.isEmpty())
                return own;
            const QString name = attached ? attached->property("name").toString() : QString();
            return name.isEmpty() ? item()->property("placeholderText").toString() : name;
        }
        case QAccessible::Description:
            return attached ? attached->property("description").toString() : QString();
        case QAccessible::Value:
            return shown();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text type, const QString &text) override
    {
        if (type == QAccessible::Value)
            item()->setProperty("text", text);
    }

    // The text interface, over the text shown.
    void selection(int index, int *start, int *end) const override
    {
        *start = *end = 0;
        if (index == 0 && selectionCount() == 1) {
            *start = item()->property("selectionStart").toInt();
            *end = item()->property("selectionEnd").toInt();
        }
    }
    int selectionCount() const override
    {
        return item()->property("selectionStart").toInt() != item()->property("selectionEnd").toInt() ? 1 : 0;
    }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { QMetaObject::invokeMethod(item(), "deselect"); }
    void setSelection(int, int start, int end) override
    {
        QMetaObject::invokeMethod(item(), "select", Q_ARG(int, start), Q_ARG(int, end));
    }
    int cursorPosition() const override { return item()->property("cursorPosition").toInt(); }
    void setCursorPosition(int position) override { item()->setProperty("cursorPosition", position); }
    QString text(int start, int end) const override
    {
        const QString s = shown();
        start = std::clamp(start, 0, int(s.size()));
        end = end < 0 ? int(s.size()) : std::clamp(end, start, int(s.size()));
        return s.mid(start, end - start);
    }
    int characterCount() const override { return int(shown().size()); }
    QRect characterRect(int offset) const override
    {
        QRectF r;
        QMetaObject::invokeMethod(item(), "positionToRectangle", Q_RETURN_ARG(QRectF, r), Q_ARG(int, offset));
        QQuickWindow *window = item()->window();
        if (!window || r.isNull())
            return {};
        const QRectF scene = item()->mapRectToScene(r);
        return QRect(window->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
    }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *start, int *end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

    // Editing through the interface changes the field as typing would.
    void deleteText(int start, int end) override
    {
        QMetaObject::invokeMethod(item(), "remove", Q_ARG(int, start), Q_ARG(int, end));
    }
    void insertText(int offset, const QString &text) override
    {
        QMetaObject::invokeMethod(item(), "insert", Q_ARG(int, offset), Q_ARG(QString, text));
    }
    void replaceText(int start, int end, const QString &text) override
    {
        deleteText(start, end);
        insertText(start, text);
    }

private:
    QString shown() const { return item()->property("displayText").toString(); }
    QList<QAccessibleInterface *> children() const
    {
        QList<QAccessibleInterface *> out;
        collectChildren(item(), out);
        return out;
    }
};

// Every text input: whether it hides its text is asked each time, since a field's echo mode may still
// change after its accessible interface was made (the first event of a field makes it, often before the
// field's own bindings have set its echo mode).
QAccessibleInterface *hiddenTextFactory(const QString &, QObject *object)
{
    if (!isTextInput(object))
        return nullptr;
    return new HiddenTextAccessible(static_cast<QQuickItem *>(object));
}

// The text a change event of a hiding field may carry: one mask character for each character.
QString masked(const QObject *field, const QString &text)
{
    if (text.isEmpty())
        return text;
    const QString mask = field->property("passwordCharacter").toString();
    return QString(text.size(), mask.isEmpty() ? QChar(u'*') : mask.at(0));
}

QAccessible::UpdateHandler g_next = nullptr;

// Every accessibility event passes here: those of a field that hides its text leave with the text
// masked, then all go on to the platform as before.
void maskHiddenText(QAccessibleEvent *event)
{
    QObject *field = event->object();
    std::optional<QAccessibleTextUpdateEvent> update;
    std::optional<QAccessibleTextInsertEvent> insert;
    std::optional<QAccessibleTextRemoveEvent> remove;
    std::optional<QAccessibleValueChangeEvent> value;
    QAccessibleEvent *out = event;
    if (field && hidesText(field)) {
        switch (event->type()) {
        case QAccessible::TextUpdated: {
            auto *e = static_cast<QAccessibleTextUpdateEvent *>(event);
            update.emplace(field, e->changePosition(), masked(field, e->textRemoved()), masked(field, e->textInserted()));
            out = &*update;
            break;
        }
        case QAccessible::TextInserted: {
            auto *e = static_cast<QAccessibleTextInsertEvent *>(event);
            insert.emplace(field, e->changePosition(), masked(field, e->textInserted()));
            out = &*insert;
            break;
        }
        case QAccessible::TextRemoved: {
            auto *e = static_cast<QAccessibleTextRemoveEvent *>(event);
            remove.emplace(field, e->changePosition(), masked(field, e->textRemoved()));
            out = &*remove;
            break;
        }
        case QAccessible::ValueChanged:
            value.emplace(field, field->property("displayText"));
            out = &*value;
            break;
        default:
            break;
        }
    }
    // Qt delivers an event to the platform only while no handler is installed: step aside for it.
    QAccessible::installUpdateHandler(g_next);
    QAccessible::updateAccessibility(out);
    QAccessible::installUpdateHandler(maskHiddenText);
}

} // namespace

void installPasswordAccessibility()
{
    // Factories are asked newest first: this one goes before Qt Quick's, which is installed with Qt Quick.
    QAccessible::removeFactory(hiddenTextFactory);
    QAccessible::installFactory(hiddenTextFactory);
    static bool handlerInstalled = false;
    if (!handlerInstalled) {
        handlerInstalled = true;
        g_next = QAccessible::installUpdateHandler(maskHiddenText);
    }
}

} // namespace tuvek
