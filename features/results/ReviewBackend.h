#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

namespace tuvek {

// The review screen: fetches the finished session's missed and unanswered questions once when the page
// opens (again on "Try again"), with its own short-lived practice service and the guest key of a guest
// session.
class ReviewBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString errorDetail READ errorDetail NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY changed)
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)
    // "Practise these again" is starting the drill.
    Q_PROPERTY(bool startingDrill READ startingDrill NOTIFY changed)

public:
    explicit ReviewBackend(QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    QString errorText() const { return m_errorText; }
    // The technical text of a failed request, for support ("" otherwise).
    QString errorDetail() const { return m_errorDetail; }
    // Loaded, and "to_review_list" is absent or empty.
    bool empty() const;
    // "<total_incorrect> missed • <total_unanswered> unanswered"
    QString bannerText() const;
    QVariantList items() const;

    Q_INVOKABLE void load();
    // Every "Home": the same way out as the results screen's.
    Q_INVOKABLE void goHome();
    // "Practise these again": a drill of the listed questions on this computer, then its screen.
    Q_INVOKABLE void startDrill();
    bool startingDrill() const { return m_startingDrill; }

    // One card's content from a review item (reviewCardOf).
    static QVariantMap cardOf(const QJsonObject &item);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> _load();

    bool m_loading = true;
    QString m_errorText;
    QString m_errorDetail;
    std::optional<QJsonObject> m_review;
    int m_serial = 0;
    bool m_startingDrill = false;
};

} // namespace tuvek
