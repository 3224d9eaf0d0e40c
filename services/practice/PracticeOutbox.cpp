#include "services/practice/PracticeOutbox.h"

#include "core/Preferences.h"
#include "services/practice/OutboxStore.h"
#include "services/practice/OutboxWorker.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>
#include <QRegularExpression>
#include <QTimeZone>

#include <coroutine>
#include <exception>
#include <memory>
#include <type_traits>

namespace tuvek {

using namespace Qt::StringLiterals;

namespace {

// Runs `work` on the outbox's worker thread after every job posted before; the future carries its
// result or its exception back to the caller's thread.
template<typename T, typename Work>
QFuture<T> onWorker(Work work)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    OutboxWorker::shared()->post([promise, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<T>)
                work();
            else
                promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

// Waits for a future from the worker and resumes the coroutine exactly once on its own thread. (A
// watcher set on a future that finishes meanwhile may report the end twice, hence the single shot.)
template<typename T>
class Finished
{
public:
    explicit Finished(QFuture<T> future)
        : m_future(std::move(future))
    {
    }
    bool await_ready() const { return m_future.isFinished(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        auto *watcher = new QFutureWatcher<T>();
        QObject::connect(
            watcher, &QFutureWatcherBase::finished, watcher,
            [watcher, waiting] {
                watcher->deleteLater();
                waiting.resume();
            },
            Qt::SingleShotConnection);
        watcher->setFuture(m_future);
    }
    T await_resume()
    {
        if constexpr (std::is_void_v<T>)
            m_future.waitForFinished(); // rethrows the worker's exception
        else
            return m_future.result();   // the same
    }

private:
    QFuture<T> m_future;
};

} // namespace

PracticeOutbox *PracticeOutbox::instance()
{
    static PracticeOutbox outbox;
    return &outbox;
}

PracticeOutbox::PracticeOutbox(Preferences *preferences, Writer writer)
    : m_preferences(preferences)
    , m_writer(std::move(writer))
{
    // The worker is made first so that it outlives every outbox, the process-wide one included.
    OutboxWorker::shared();
}

PracticeOutbox::~PracticeOutbox()
{
    // Work already handed over still reaches the disk before the store may go.
    OutboxWorker::shared()->drain();
}

void PracticeOutbox::drain()
{
    OutboxWorker::shared()->drain();
}

void PracticeOutbox::shutDown()
{
    OutboxWorker::shared()->stop();
}

PracticeOutbox::StoreRef PracticeOutbox::storeRef() const
{
    // Looked up here, on the caller's thread: the worker never touches the process-wide pointer.
    return StoreRef{m_preferences ? m_preferences : Preferences::instance(), m_writer};
}

QString PracticeOutbox::recordKey(const QString &sessionId, qint64 questionId)
{
    return sessionId + u'|' + QString::number(questionId);
}

QString PracticeOutbox::formatAnswerTime(const QDateTime &localTime)
{
    const QDateTime t = localTime.toLocalTime();
    return t.toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s) + u"000"_s;
}

QDateTime PracticeOutbox::parseAnswerTime(const QString &text)
{
    // Date, optional time with optional fraction, optional zone (Z or an offset).
    static const QRegularExpression re(
        uR"(^\s*([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?\s*$)"_s);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return {};
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const int msFraction = m.captured(7).isEmpty() ? 0 : m.captured(7).left(3).leftJustified(3, u'0').toInt();
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), msFraction);
    if (!date.isValid() || !time.isValid())
        return {};
    if (m.captured(8).isEmpty())
        return QDateTime(date, time); // local time, as answers are written
    int offset = 0;
    if (!m.captured(9).isEmpty()) {
        offset = m.captured(10).toInt() * 3600 + m.captured(11).toInt() * 60;
        if (m.captured(9) == u"-"_s)
            offset = -offset;
    }
    return QDateTime(date, time, QTimeZone(offset));
}

QCoro::Task<QString> PracticeOutbox::enqueue(QString clientAnsweredAt, QString answer, qint64 questionId,
                                             QString sessionId)
{
    Finished<QString> done(onWorker<QString>([ref = storeRef(), clientAnsweredAt, answer, questionId, sessionId] {
        return OutboxStore(*ref.preferences, ref.writer).enqueue(clientAnsweredAt, answer, questionId, sessionId);
    }));
    co_return co_await done;
}

QCoro::Task<QList<OutboxRecord>> PracticeOutbox::forSession(QString sessionId)
{
    Finished<QList<OutboxRecord>> done(onWorker<QList<OutboxRecord>>([ref = storeRef(), sessionId] {
        return OutboxStore(*ref.preferences, ref.writer).forSession(sessionId);
    }));
    co_return co_await done;
}

QCoro::Task<int> PracticeOutbox::countForSession(QString sessionId)
{
    Finished<int> done(onWorker<int>([ref = storeRef(), sessionId] {
        return OutboxStore(*ref.preferences, ref.writer).countForSession(sessionId);
    }));
    co_return co_await done;
}

QCoro::Task<> PracticeOutbox::removeIfSame(QString sessionId, qint64 questionId, QString clientAnsweredAt)
{
    OutboxRecord record;
    record.sessionId = std::move(sessionId);
    record.questionId = questionId;
    record.clientAnsweredAt = std::move(clientAnsweredAt);
    // Not a braced list: GCC 12 rejects an initializer list in this coroutine.
    co_await removeIfSame(QList<OutboxRecord>(1, record));
}

QCoro::Task<> PracticeOutbox::removeIfSame(QList<OutboxRecord> records)
{
    Finished<void> done(onWorker<void>([ref = storeRef(), records] {
        OutboxStore(*ref.preferences, ref.writer).removeIfSame(records);
    }));
    co_await done;
}

QCoro::Task<> PracticeOutbox::removeForSession(QString sessionId)
{
    Finished<void> done(onWorker<void>([ref = storeRef(), sessionId] {
        OutboxStore(*ref.preferences, ref.writer).removeForSession(sessionId);
    }));
    co_await done;
}

QCoro::Task<> PracticeOutbox::savePosition(QString sessionId, SavedPosition saved)
{
    Finished<void> done(onWorker<void>([ref = storeRef(), sessionId, saved] {
        OutboxStore(*ref.preferences, ref.writer).savePosition(sessionId, saved);
    }));
    co_await done;
}

QCoro::Task<std::optional<SavedPosition>> PracticeOutbox::positionFor(QString sessionId)
{
    Finished<std::optional<SavedPosition>> done(onWorker<std::optional<SavedPosition>>([ref = storeRef(), sessionId] {
        return OutboxStore(*ref.preferences, ref.writer).positionFor(sessionId);
    }));
    co_return co_await done;
}

QCoro::Task<> PracticeOutbox::pruneStale(QDateTime now)
{
    Finished<void> done(onWorker<void>([ref = storeRef(), now] { OutboxStore(*ref.preferences, ref.writer).pruneStale(now); }));
    co_await done;
}

} // namespace tuvek
