/*
 * Fetches question packs from PracticeService for the session set by begin: load serves one
 * subject to its caller, prefetch walks a list in the background and reports through prefetched.
 * m_generation stamps the session; begin raises it, late results of an older generation are not
 * recorded, and prefetch stops when it changes. m_loaded lets prefetch skip subjects that load
 * already fetched.
 */
#include "providers/practice/PackLoader.h"

#include "services/practice/PracticeService.h"

#include <QPointer>

namespace tuvek {

PackLoader::PackLoader(PracticeService *service, QObject *parent)
    : QObject(parent)
    , m_service(service)
{
}

void PackLoader::begin(std::optional<QString> demoKey)
{
    ++m_generation;
    m_demoKey = std::move(demoKey);
    // Cleared so the new session's prefetch does not skip subjects fetched for the old one.
    m_loaded.clear();
}

QCoro::Task<PackLoader::Result> PackLoader::load(QString subject)
{
    QPointer<PackLoader> self(this);
    // A load finishing after begin still returns its questions, but does not mark the subject in
    // the new session's set.
    const quint64 generation = m_generation;
    const QString failure = QStringLiteral("Could not load %1. Check your connection.").arg(subject);
    try {
        const PracticeResponse reply = co_await m_service->pack(subject, m_demoKey);
        // Destroyed during the await: the failure text, no questions.
        if (!self)
            co_return Result{std::nullopt, failure};
        if (reply.success && reply.pack) {
            if (m_generation == generation)
                m_loaded.insert(subject);
            // On success `error` holds the server's message or the failure text, for a caller that
            // finds the result too late.
            co_return Result{decodePackQuestions(*reply.pack), reply.message.value_or(failure)};
        }
        co_return Result{std::nullopt, reply.message.value_or(failure)};
    } catch (...) {
        // Every exception becomes the failure text, which keeps load from throwing.
        co_return Result{std::nullopt, failure};
    }
}

void PackLoader::prefetch(QStringList subjects)
{
    runPrefetch(std::move(subjects), m_generation);
}

QCoro::Task<> PackLoader::runPrefetch(QStringList subjects, quint64 generation)
{
    QPointer<PackLoader> self(this);
    for (const QString &subject : std::as_const(subjects)) {
        // Checked before each subject, since begin may have run while the previous request was
        // pending.
        if (!self || m_generation != generation)
            co_return;
        if (m_loaded.contains(subject))
            continue;
        try {
            const PracticeResponse reply = co_await m_service->pack(subject, m_demoKey);
            if (!self || m_generation != generation)
                co_return;
            if (reply.success && reply.pack)
                Q_EMIT prefetched(generation, subject, decodePackQuestions(*reply.pack));
        } catch (...) {
            // Background loading is best effort; the pack is loaded again on demand.
        }
    }
}

} // namespace tuvek
