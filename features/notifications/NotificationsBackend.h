#pragma once

#include "widgets/InboxPages.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

namespace tuvek {

// State of the messages screen: the shown messages (each with its "new" mark), the cursor of the next
// older page, the first load (spinner), the older-page load and the error of a failed first load.
class NotificationsBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY stateChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY itemsChanged)

public:
    // How close to the end of the list (in pixels) the next older page is fetched.
    static constexpr qreal loadMoreDistance = 300;

    explicit NotificationsBackend(QObject *parent = nullptr);

    // Each item: {id, title, message, sentAtText, isNew}.
    QVariantList items() const { return m_pages.items(); }
    bool loading() const { return m_loading; }
    bool refreshing() const { return m_refreshing; }
    bool loadingMore() const { return m_loadingMore; }
    QString error() const { return m_error; }
    bool hasMore() const { return m_pages.hasMore(); }

    // Loads the first page (opening, pull-to-refresh, F5, "Try again").
    Q_INVOKABLE void load();
    // The list moved: `offset` is the scroll position, `maxExtent` the largest one. Fetches the next older
    // page when it is within 300 pixels of the end, one at a time.
    Q_INVOKABLE void scrolled(qreal offset, qreal maxExtent);

Q_SIGNALS:
    void itemsChanged();
    void stateChanged();

private:
    QCoro::Task<> _load();
    QCoro::Task<> _loadMore();

    InboxPages m_pages;
    bool m_loading = true;
    bool m_refreshing = false;
    bool m_loadingMore = false;
    QString m_error;
};

} // namespace tuvek
