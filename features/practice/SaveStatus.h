#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

namespace tuvek {

class PracticeOutbox;

// Whether the candidate's answers are safe, from the engine's real state: "Saving…" from an answer
// until its record is read back from the outbox on disk; then "N answers waiting to send" while the
// outbox holds records the server has not acknowledged (the controller's pending count), and "All
// answers saved" when it holds none. It never says saved before the answer is on disk. (A record leaves
// the outbox only once the server acknowledged it, so an answer not seen in the outbox for
// `deliveredAfterMs` while nothing is pending was sent before the outbox could be read.)
class SaveStatus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the practice screen's backend")
    Q_PROPERTY(Kind kind READ kind NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)

public:
    enum class Kind { Saved, Saving, Waiting };
    Q_ENUM(Kind)

    static constexpr int pollMs = 20;
    static constexpr qint64 deliveredAfterMs = 1500;

    // `outbox` defaults to the app-wide one.
    explicit SaveStatus(PracticeOutbox *outbox = nullptr, QObject *parent = nullptr);

    // An answer was given: saving until the outbox holds it.
    void answered(const QString &sessionId, qint64 questionId, const QString &letter);
    // The controller's count of unacknowledged records.
    void setPending(int pending);

    Kind kind() const;
    QString text() const;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> check();

    PracticeOutbox *m_outbox;
    QString m_sessionId;
    struct Given {
        QString letter;
        qint64 atMs = 0;
    };
    QHash<qint64, Given> m_unconfirmed;  // question id -> latest answer given
    QElapsedTimer m_clock;
    int m_pending = 0;
    bool m_checking = false;
    QTimer m_poll;
};

} // namespace tuvek
