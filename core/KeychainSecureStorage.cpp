/*
 * Keeps platform credential-store entries behind an in-memory cache keyed by name. read answers
 * from the cache when it can and otherwise runs a QtKeychain read job, caching the result. write
 * and remove first clear the key's cache entry and bump its change counter, then run their job. On
 * success they cache the new state only if no later change of that key has begun. Jobs are built
 * by makeJob, awaited through run, and their failures are turned into StorageException text by
 * describe.
 */
#include "core/KeychainSecureStorage.h"

#include <QPointer>

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

namespace tuvek {

namespace {

// Deleter for the job pointers: deletion is handed to the event loop through deleteLater instead
// of happening at once.
struct DeleteLater {
    void operator()(QObject *o) const { o->deleteLater(); }
};

template<typename JobT>
std::unique_ptr<JobT, DeleteLater> makeJob(const QString &service, const QString &key)
{
    std::unique_ptr<JobT, DeleteLater> job(new JobT(service));
    // Auto-delete is off so the returned pointer alone owns the job, and error() and textData()
    // can still be read after it finishes.
    job->setAutoDelete(false);
    job->setInsecureFallback(false); // never store secrets in a plain file
    job->setKey(key);
    return job;
}

// Starts the job and waits for it to finish.
QCoro::Task<> run(QKeychain::Job *job)
{
    auto finished = qCoro(job, &QKeychain::Job::finished); // listening before the job can finish
    job->start();
    co_await std::move(finished);
}

// Builds the message, for example a read of "access_token" failing with AccessDenied and error
// text "x" gives: Could not read "access_token": access to the secure credential store was denied
// (is it locked?) (x). An empty error text drops the final parentheses.
QString describe(const char *operation, const QString &key, const QKeychain::Job &job)
{
    QString why;
    switch (job.error()) {
    case QKeychain::NoBackendAvailable:
        why = QStringLiteral("no secure credential store is available");
        break;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        why = QStringLiteral("access to the secure credential store was denied (is it locked?)");
        break;
    case QKeychain::NotImplemented:
        why = QStringLiteral("the secure credential store does not support this operation");
        break;
    default:
        why = QStringLiteral("the secure credential store failed");
        break;
    }
    const QString detail = job.errorString();
    return QStringLiteral("Could not %1 \"%2\": %3%4")
        .arg(QString::fromLatin1(operation), key, why, detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail));
}

} // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service, QObject *parent)
    : m_service(std::move(service))
{
    setParent(parent);
}

QCoro::Task<std::optional<QString>> KeychainSecureStorage::read(QString key)
{
    const auto cached = m_cache.constFind(key);
    // A cached nullopt also returns here, so a key known to have no entry causes no store call.
    if (cached != m_cache.cend())
        co_return *cached;
    // Snapshot of the key's change count. If a write or removal begins during the await, for
    // example moving the count from 2 to 3, the counts differ and the stale result is not cached.
    const quint64 changes = m_changes.value(key);
    // The object may be destroyed while the job runs, so members are touched afterwards only if it
    // still exists.
    QPointer<KeychainSecureStorage> self(this);
    std::optional<QString> value = co_await _readStored(key);
    if (self && m_changes.value(key) == changes)
        m_cache.insert(key, value);
    co_return value;
}

quint64 KeychainSecureStorage::_beginChange(const QString &key)
{
    // Forgetting the value first makes reads during the change go to the store. The first change
    // of a key returns 1, since a missing count reads as 0.
    m_cache.remove(key);
    return ++m_changes[key];
}

void KeychainSecureStorage::_finishChange(const QString &key, quint64 change, std::optional<QString> value)
{
    // Only the most recently begun change may fill the cache; an older one finishing late leaves
    // it empty.
    if (m_changes.value(key) == change)
        m_cache.insert(key, std::move(value));
}

QCoro::Task<std::optional<QString>> KeychainSecureStorage::_readStored(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await run(job.get());
    // A missing entry is an answer, not a failure: nullopt, which read caches as no entry.
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw StorageException(describe("read", key, *job));
    co_return job->textData();
}

QCoro::Task<> KeychainSecureStorage::write(QString key, QString value)
{
    const quint64 change = _beginChange(key);
    QPointer<KeychainSecureStorage> self(this);
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    co_await run(job.get());
    // Throwing here skips _finishChange, so the cache stays cleared and the next read asks the
    // store.
    if (job->error() != QKeychain::NoError)
        throw StorageException(describe("write", key, *job));
    if (self)
        _finishChange(key, change, value);
}

QCoro::Task<> KeychainSecureStorage::remove(QString key)
{
    const quint64 change = _beginChange(key);
    QPointer<KeychainSecureStorage> self(this);
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await run(job.get());
    // Removing an entry that does not exist counts as success.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw StorageException(describe("delete", key, *job));
    if (self)
        _finishChange(key, change, std::nullopt);
}

} // namespace tuvek
