#pragma once

#include "widgets/InboxPages.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

namespace tuvek {

// State and logic of the marketer's messages: the loaded pages, the last-seen marker read at load time
// (messages above it are marked new), the loading flags and the error text.
class MarketerMessagesBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // One map per message: `id`, `title`, `message`, `sentAtText`, `isNew`.
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)

public:
    explicit MarketerMessagesBackend(QObject *parent = nullptr);

    QVariantList items() const { return m_pages.items(); }
    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    QString errorText() const { return m_errorText; }
    bool hasMore() const { return m_pages.hasMore(); }

    // The first page (on opening, pull-to-refresh and "Try again").
    Q_INVOKABLE void load();
    // The next older page, when there is one and none is loading.
    Q_INVOKABLE void loadMore();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> _load();
    QCoro::Task<> _loadMore();

    InboxPages m_pages;
    bool m_loading = true;
    bool m_loadingMore = false;
    QString m_errorText;
};

// The marketer's message bell: the unread count of the marketer's inbox and its badge text.
class MarketerBellBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY unreadCountChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY unreadCountChanged)

public:
    explicit MarketerBellBackend(QObject *parent = nullptr);

    int unreadCount() const;
    // The count below 10, "9+" from 10 on.
    QString badgeText() const;
    static QString badgeText(int count);

    // Counts the unread messages again (not awaited); failures leave the badge as it is.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void unreadCountChanged();
};

} // namespace tuvek
