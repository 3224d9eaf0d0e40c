#pragma once

#include "models/inbox/Inbox.h"

#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

namespace tuvek {

class InboxServiceBase;

// The loaded messages of an inbox screen as a list model: the first page resets it, an older page adds
// its rows below the others (so the view keeps its place). Messages above the seen mark read at load
// time are new. Roles: messageId, title, message, sentAtText, isNew.
class InboxListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { MessageIdRole = Qt::UserRole + 1, TitleRole, MessageRole, SentAtTextRole, IsNewRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool hasMore() const { return m_nextBeforeId.has_value(); }
    std::optional<qint64> nextBeforeId() const { return m_nextBeforeId; }
    // The newest loaded message, none while the list is empty.
    std::optional<qint64> newestId() const;
    // One map per row (the roles by name), for tests.
    QVariantList rows() const;

    void replace(InboxPage page, qint64 lastSeenId);
    void append(const InboxPage &page);

Q_SIGNALS:
    void countChanged();

private:
    QList<InboxItem> m_items;
    std::optional<qint64> m_nextBeforeId;
    qint64 m_lastSeenId = 0;
};

// The one list backend of the candidate's messages screen and the marketer's: the first page (opening,
// pull-down, the refresh button, F5, "Try again"), older pages within 300 pixels of the end (one at a
// time), the "new" marks of the last load, and the failure of a first load as words. A refresh voids an
// older page still on its way: it arrives after the list was replaced, so it is dropped (the next scroll
// asks for the page after the new list's end).
class InboxListBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Inbox inbox READ inbox WRITE setInbox NOTIFY inboxChanged)
    Q_PROPERTY(InboxListModel *messages READ messages CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY stateChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(QString errorDetail READ errorDetail NOTIFY stateChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY stateChanged)

public:
    enum Inbox { Candidate, Marketer };
    Q_ENUM(Inbox)

    // How close to the end of the list (in pixels) the next older page is fetched.
    static constexpr qreal loadMoreDistance = 300;

    explicit InboxListBackend(QObject *parent = nullptr);

    Inbox inbox() const { return m_inbox; }
    void setInbox(Inbox inbox);
    InboxListModel *messages() { return &m_model; }
    bool loading() const { return m_loading; }
    bool refreshing() const { return m_refreshing; }
    bool loadingMore() const { return m_loadingMore; }
    QString errorText() const { return m_errorText; }
    QString errorDetail() const { return m_errorDetail; }
    bool hasMore() const { return m_model.hasMore(); }
    QVariantList items() const { return m_model.rows(); }

    Q_INVOKABLE void load();
    // The list moved: `offset` is the scroll position, `maxExtent` the largest one. Fetches the next older
    // page when it is within 300 pixels of the end, none is loading and no first page is on its way.
    Q_INVOKABLE void scrolled(qreal offset, qreal maxExtent);

Q_SIGNALS:
    void inboxChanged();
    void stateChanged();

private:
    InboxServiceBase *service() const;
    QCoro::Task<> _load();
    QCoro::Task<> _loadMore();

    Inbox m_inbox = Candidate;
    InboxListModel m_model;
    bool m_loading = true;
    bool m_refreshing = false;
    bool m_loadingMore = false;
    QString m_errorText;
    QString m_errorDetail;
    // Counts first-page loads: a page that arrives for an older count is dropped.
    int m_generation = 0;
};

} // namespace tuvek
