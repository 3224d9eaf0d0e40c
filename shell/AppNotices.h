#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QTimer>

#include <functional>

namespace tuvek {

// Transient notices at the bottom of the window ("Welcome back", a failure's message). One at a time:
// a new notice replaces the one on screen and restarts the clock. Notices outlive navigation. The root
// window's notice bar shows `text` while `showing` is true, `detail` beneath it in small selectable type
// (a failure's technical text, a file's place) and a button for the notice's action when it has one.
class AppNotices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool showing READ showing NOTIFY changed)
    Q_PROPERTY(QString detail READ detail NOTIFY changed)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY changed)
public:
    static constexpr int defaultDurationMs = 4000;
    // Long enough to read a detail and reach the action.
    static constexpr int actionDurationMs = 10000;

    struct Action {
        QString label;
        std::function<void()> run;
    };

    static AppNotices &instance();
    static AppNotices *create(QQmlEngine *, QJSEngine *);

    // Shows `text` for `durationMs`; blank texts are ignored.
    Q_INVOKABLE void show(const QString &text, int durationMs = defaultDurationMs);
    // A notice with a detail line and, when `action` has a label, its button (which also closes it). It
    // stays `actionDurationMs` when it has a detail or an action (0: the usual time otherwise).
    void show(const QString &text, const QString &detail, Action action = {}, int durationMs = 0);
    // A failure the engine published as text (its error): the sentence a candidate understands, with the
    // technical text beneath (describeFailureText).
    void showFailure(const QString &publishedText);
    Q_INVOKABLE void hide();
    // The notice's button.
    Q_INVOKABLE void runAction();

    QString text() const { return m_text; }
    bool showing() const { return m_showing; }
    QString detail() const { return m_detail; }
    QString actionLabel() const { return m_action.label; }

signals:
    void changed();

private:
    AppNotices();
    QTimer m_timer;
    QString m_text;
    QString m_detail;
    Action m_action;
    bool m_showing = false;
};

} // namespace tuvek
