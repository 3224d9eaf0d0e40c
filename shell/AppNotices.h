#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QTimer>

namespace tuvek {

// Transient notices at the bottom of the window ("Welcome back", a failure's message). One at a time:
// a new notice replaces the one on screen and restarts the clock. Notices outlive navigation. The root
// window's notice bar shows `text` while `showing` is true.
class AppNotices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool showing READ showing NOTIFY changed)
public:
    static constexpr int defaultDurationMs = 4000;

    static AppNotices &instance();
    static AppNotices *create(QQmlEngine *, QJSEngine *);

    // Shows `text` for `durationMs`; blank texts are ignored.
    Q_INVOKABLE void show(const QString &text, int durationMs = defaultDurationMs);
    Q_INVOKABLE void hide();

    QString text() const { return m_text; }
    bool showing() const { return m_showing; }

signals:
    void changed();

private:
    AppNotices();
    QTimer m_timer;
    QString m_text;
    bool m_showing = false;
};

} // namespace tuvek
