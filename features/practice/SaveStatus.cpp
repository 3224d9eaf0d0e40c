/*
 * Turns the engine's save state and its count of unacknowledged answers into a kind and a sentence
 * for the practice screen. kind() ranks the states: Unsaved and Saving win, and only a Saved state
 * looks at the count. update() emits changed only when the shown sentence differs.
 */
#include "features/practice/SaveStatus.h"

namespace tuvek {

using namespace Qt::StringLiterals;

SaveStatus::SaveStatus(QObject *parent)
    : QObject(parent)
{
}

void SaveStatus::update(SaveState saving, int pending)
{
    if (saving == m_saving && pending == m_pending)
        return;
    // Comparing the text covers kind as well, since each kind has its own wording. For example,
    // Saving with 2 pending moving to Saving with 3 pending stays "Saving…" and emits nothing.
    const QString before = text();
    m_saving = saving;
    m_pending = pending;
    if (text() != before)
        Q_EMIT changed();
}

SaveStatus::Kind SaveStatus::kind() const
{
    switch (m_saving) {
    case SaveState::Unsaved:
        return Kind::NotSaved;
    case SaveState::Saving:
        return Kind::Saving;
    case SaveState::Saved:
        break;
    }
    // For example, Saved with 2 pending gives Waiting ("2 answers waiting to send"), and Saved
    // with 0 gives Saved.
    return m_pending > 0 ? Kind::Waiting : Kind::Saved;
}

QString SaveStatus::text() const
{
    switch (kind()) {
    case Kind::NotSaved:
        return u"Not saved. Retrying\u2026"_s;
    case Kind::Saving:
        return u"Saving\u2026"_s;
    case Kind::Waiting:
        return m_pending == 1 ? u"1 answer waiting to send"_s : u"%1 answers waiting to send"_s.arg(m_pending);
    case Kind::Saved:
        break;
    }
    return u"All answers saved"_s;
}

} // namespace tuvek
