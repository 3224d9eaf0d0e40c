#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

namespace tuvek {

class ActiveSessionProvider;

// State and actions of the home screen: the signed-in candidate's greeting and subjects, the marketer row,
// the banner of the unfinished practice session (with its Resume action), the rows' navigation and the
// log-out. Everything it shows comes from the sign-in state and the active-session query.
class HomeBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasUser READ hasUser NOTIFY userChanged)
    Q_PROPERTY(QString greeting READ greeting NOTIFY userChanged)
    Q_PROPERTY(QString accountLine READ accountLine NOTIFY userChanged)
    Q_PROPERTY(QStringList subjects READ subjects NOTIFY userChanged)
    Q_PROPERTY(bool isMarketer READ isMarketer NOTIFY userChanged)
    Q_PROPERTY(bool hasSession READ hasSession NOTIFY sessionChanged)
    Q_PROPERTY(QString sessionDetail READ sessionDetail NOTIFY sessionChanged)
    Q_PROPERTY(bool resuming READ resuming NOTIFY busyChanged)
    Q_PROPERTY(bool loggingOut READ loggingOut NOTIFY busyChanged)

public:
    explicit HomeBackend(QObject *parent = nullptr);
    ~HomeBackend() override;

    bool hasUser() const;
    QString greeting() const;
    QString accountLine() const;
    QStringList subjects() const;
    bool isMarketer() const;
    bool hasSession() const;
    QString sessionDetail() const;
    bool resuming() const { return m_resuming; }
    bool loggingOut() const { return m_loggingOut; }

    // The rows: "practice", "documents", "results", "marketer", "about".
    Q_INVOKABLE void openRow(const QString &row);
    Q_INVOKABLE void resume();
    Q_INVOKABLE void logout();
    // Asks again whether an unfinished session waits (after a practice opened elsewhere on the screen).
    Q_INVOKABLE void refreshSession();

    // "Hi, Ada 👋" from "Ada Obi".
    static QString greetingFor(const QString &fullName);
    // "Timed • Mathematics • Q3/40" from a session object.
    static QString sessionDetailOf(const QJsonObject &session);
    // The label of a mode key ("Practice" for anything unknown).
    static QString modeLabel(const QString &mode);

    ActiveSessionProvider *activeSession() const { return m_activeSession; }

Q_SIGNALS:
    void userChanged();
    void sessionChanged();
    void busyChanged();

private:
    QCoro::Task<> _pushAndRefresh(QString path);
    QCoro::Task<> _resume();
    QCoro::Task<> _logout();

    ActiveSessionProvider *m_activeSession;
    bool m_resuming = false;
    bool m_loggingOut = false;
};

} // namespace tuvek
