#pragma once

#include "models/practice/PracticeKinds.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tuvek {

// Whether the candidate's answers are safe, from the practice engine's own state: "Saving…" while an
// answer is on its way to the disk (the engine reports it saved only once its outbox write has
// completed), "Not saved. Retrying…" when a write failed (the engine keeps the answer and writes it
// again), then "N answers waiting to send" while the outbox holds answers the server has not
// acknowledged, and "All answers saved" when it holds none.
class SaveStatus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the practice screen's backend")
    Q_PROPERTY(Kind kind READ kind NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)

public:
    enum class Kind { Saved, Saving, Waiting, NotSaved };
    Q_ENUM(Kind)

    explicit SaveStatus(QObject *parent = nullptr);

    // The engine's save state and its count of answers not yet acknowledged by the server.
    void update(SaveState saving, int pending);

    Kind kind() const;
    QString text() const;

Q_SIGNALS:
    void changed();

private:
    SaveState m_saving = SaveState::Saved;
    int m_pending = 0;
};

} // namespace tuvek
