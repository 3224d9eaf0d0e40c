/*
 * Drives an inbox screen: load() runs _load, which bumps the generation, fetches the first page
 * from the service chosen by `inbox`, replaces the model and marks the newest message seen.
 * scrolled() runs _loadMore, which appends the page after the model's cursor. After each await,
 * both coroutines stop if the backend was destroyed or a newer load began. A first load's failure
 * becomes a sentence and a detail, worded per inbox.
 */
#include "widgets/InboxList.h"

#include "core/ApiException.h"
#include "providers/ErrorText.h"
#include "services/inbox/InboxService.h"
#include "services/marketer/MarketerInboxService.h"
#include "services/marketer/MarketerSession.h"
#include "widgets/InboxFormat.h"

#include <QPointer>
#include <QVariantMap>

namespace tuvek {

using namespace Qt::StringLiterals;

namespace {

const QString kCouldNotLoad = u"Could not load messages."_s;

// The candidate's inbox: a failed request in the mapping's words; anything else (an unreadable page,
// the preferences) as "Could not load messages.".
FailureWords candidateFailure(std::exception_ptr failure)
{
    try {
        // Rethrown only to branch on the exception's type.
        std::rethrow_exception(failure);
    } catch (const ApiException &) {
        return describeFailure(failure, kCouldNotLoad);
    } catch (...) {
        FailureWords words = describeFailure(failure, kCouldNotLoad);
        // describeFailure's detail is kept; only its sentence is replaced.
        words.sentence = kCouldNotLoad;
        return words;
    }
}

// The marketer's inbox: its own refusals as they are worded ("Please log in as a marketer ..."), a
// transport failure as "Could not load messages.", anything else in the mapping's words.
FailureWords marketerFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &e) {
        return {kCouldNotLoad, e.toString()};
    } catch (...) {
        return describeFailure(failure, kCouldNotLoad);
    }
}

} // namespace

int InboxListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant InboxListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const InboxItem &item = m_items.at(index.row());
    switch (role) {
    case MessageIdRole:
        return item.id;
    case TitleRole:
        return item.title;
    case MessageRole:
        return item.message;
    case SentAtTextRole:
        return InboxFormat::sentAtText(item.sentAt);
    case IsNewRole:
        // A message is new when its id is above the seen mark read at load time; with a mark of
        // 40, id 42 is new and id 40 is not.
        return item.id > m_lastSeenId;
    default:
        return {};
    }
}

QHash<int, QByteArray> InboxListModel::roleNames() const
{
    return {{MessageIdRole, "messageId"}, {TitleRole, "title"}, {MessageRole, "message"},
            {SentAtTextRole, "sentAtText"}, {IsNewRole, "isNew"}};
}

std::optional<qint64> InboxListModel::newestId() const
{
    if (m_items.isEmpty())
        return std::nullopt;
    // The first row is taken as the newest.
    return m_items.first().id;
}

QVariantList InboxListModel::rows() const
{
    QVariantList out;
    const QHash<int, QByteArray> names = roleNames();
    for (int row = 0; row < rowCount(); ++row) {
        QVariantMap map;
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            map.insert(QString::fromLatin1(it.value()), data(index(row), it.key()));
        out.append(map);
    }
    return out;
}

// A reset, since the first page replaces every row; count is signalled after the reset ends.
void InboxListModel::replace(InboxPage page, qint64 lastSeenId)
{
    beginResetModel();
    m_items = std::move(page.items);
    m_nextBeforeId = page.nextBeforeId;
    m_lastSeenId = lastSeenId;
    endResetModel();
    Q_EMIT countChanged();
}

void InboxListModel::append(const InboxPage &page)
{
    // The cursor is taken even from an empty page, so a last page without a cursor ends hasMore.
    m_nextBeforeId = page.nextBeforeId;
    if (page.items.isEmpty())
        return;
    const int first = int(m_items.size());
    // With 20 rows and a page of 10, rows 20 to 29 are inserted.
    beginInsertRows({}, first, first + int(page.items.size()) - 1);
    m_items.append(page.items);
    endInsertRows();
    Q_EMIT countChanged();
}

InboxListBackend::InboxListBackend(QObject *parent) : QObject(parent) { }

void InboxListBackend::setInbox(Inbox inbox)
{
    // Changing the inbox does not reload it; the caller must call load().
    if (m_inbox == inbox)
        return;
    m_inbox = inbox;
    Q_EMIT inboxChanged();
}

InboxServiceBase *InboxListBackend::service() const
{
    if (m_inbox == Marketer)
        return &MarketerInboxService::instance();
    return InboxService::instance();
}

void InboxListBackend::load()
{
    _load();
}

void InboxListBackend::scrolled(qreal offset, qreal maxExtent)
{
    // With maxExtent 1000, an offset above 700 fetches the next page.
    if (m_model.hasMore() && !m_loadingMore && !m_loading && !m_refreshing && offset > maxExtent - loadMoreDistance)
        _loadMore();
}

QCoro::Task<> InboxListBackend::_load()
{
    QPointer<InboxListBackend> self(this);
    // The increment voids every load and older page already on its way.
    const int generation = ++m_generation;
    InboxServiceBase *inbox = service();
    const Inbox kind = m_inbox;
    // A load over an empty list shows as loading; over shown rows, as refreshing.
    m_loading = m_model.rowCount() == 0;
    m_refreshing = !m_loading;
    m_loadingMore = false; // an older page on its way now belongs to the list being replaced
    m_errorText.clear();
    m_errorDetail.clear();
    Q_EMIT stateChanged();
    FailureWords failure;
    try {
        // The mark is read before the fetch, so messages marked seen by this very load still show
        // as new.
        const qint64 seen = inbox->lastSeenId();
        InboxPage page = co_await inbox->fetch();
        if (!self || generation != m_generation)
            co_return;
        m_model.replace(std::move(page), seen);
        if (const std::optional<qint64> newest = m_model.newestId())
            inbox->markSeen(*newest);
    } catch (...) {
        // `kind` was captured before the await, so the failure is worded for the inbox that was
        // asked even if `inbox` changed meanwhile.
        failure = kind == Marketer ? marketerFailure(std::current_exception()) : candidateFailure(std::current_exception());
    }
    if (!self || generation != m_generation)
        co_return;
    m_errorText = failure.sentence;
    m_errorDetail = failure.detail;
    m_loading = false;
    m_refreshing = false;
    Q_EMIT stateChanged();
}

QCoro::Task<> InboxListBackend::_loadMore()
{
    QPointer<InboxListBackend> self(this);
    // Not incremented: an older page never voids a first load.
    const int generation = m_generation;
    m_loadingMore = true;
    Q_EMIT stateChanged();
    std::optional<InboxPage> page;
    try {
        page = co_await service()->fetch(m_model.nextBeforeId());
    } catch (...) {
        // Not shown: the next scroll past the threshold asks for the same page again.
    }
    // A refresh since then replaced the list: this page belongs to the old one.
    if (!self || generation != m_generation)
        co_return;
    // On failure the model keeps its rows, and clearing loadingMore lets a later scroll ask again.
    if (page)
        m_model.append(*page);
    m_loadingMore = false;
    Q_EMIT stateChanged();
}

} // namespace tuvek
