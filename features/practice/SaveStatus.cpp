#include "features/practice/SaveStatus.h"

#include "services/practice/PracticeOutbox.h"

#include <QPointer>

namespace tuvek {

using namespace Qt::StringLiterals;

SaveStatus::SaveStatus(PracticeOutbox *outbox, QObject *parent)
    : QObject(parent)
    , m_outbox(outbox ? outbox : PracticeOutbox::instance())
{
    m_clock.start();
    m_poll.setInterval(pollMs);
    connect(&m_poll, &QTimer::timeout, this, [this] { check(); });
}

void SaveStatus::answered(const QString &sessionId, qint64 questionId, const QString &letter)
{
    if (sessionId != m_sessionId)
        m_unconfirmed.clear();
    m_sessionId = sessionId;
    const bool wasSaving = !m_unconfirmed.isEmpty();
    m_unconfirmed.insert(questionId, Given{letter, m_clock.elapsed()});
    if (!m_poll.isActive())
        m_poll.start();
    if (!wasSaving)
        Q_EMIT changed();
}

void SaveStatus::setPending(int pending)
{
    if (pending == m_pending)
        return;
    m_pending = pending;
    Q_EMIT changed();
}

SaveStatus::Kind SaveStatus::kind() const
{
    if (!m_unconfirmed.isEmpty())
        return Kind::Saving;
    return m_pending > 0 ? Kind::Waiting : Kind::Saved;
}

QString SaveStatus::text() const
{
    switch (kind()) {
    case Kind::Saving:
        return u"Saving\u2026"_s;
    case Kind::Waiting:
        return m_pending == 1 ? u"1 answer waiting to send"_s
                              : u"%1 answers waiting to send"_s.arg(m_pending);
    case Kind::Saved:
        break;
    }
    return u"All answers saved"_s;
}

QCoro::Task<> SaveStatus::check()
{
    if (m_checking || m_unconfirmed.isEmpty())
        co_return;
    m_checking = true;
    QPointer<SaveStatus> self(this);
    const QString sessionId = m_sessionId;
    QList<OutboxRecord> records;
    try {
        records = co_await m_outbox->forSession(sessionId);
    } catch (...) {
        // An unreadable store proves nothing: keep saying "Saving…".
    }
    if (!self)
        co_return;
    m_checking = false;
    if (sessionId != m_sessionId)
        co_return;
    const bool wasSaving = !m_unconfirmed.isEmpty();
    QHash<qint64, QString> stored;
    for (const OutboxRecord &r : std::as_const(records))
        stored.insert(r.questionId, r.answer);
    const qint64 now = m_clock.elapsed();
    for (auto it = m_unconfirmed.begin(); it != m_unconfirmed.end();) {
        const auto s = stored.constFind(it.key());
        const bool onDisk = s != stored.cend() && *s == it->letter;
        const bool delivered = s == stored.cend() && m_pending == 0 && now - it->atMs >= deliveredAfterMs;
        if (onDisk || delivered)
            it = m_unconfirmed.erase(it);
        else
            ++it;
    }
    if (m_unconfirmed.isEmpty()) {
        m_poll.stop();
        if (wasSaving)
            Q_EMIT changed();
    }
}

} // namespace tuvek
