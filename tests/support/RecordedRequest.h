#pragma once

#include <QByteArray>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace tuvek::test {

// What a loopback test server saw of one request.
struct RecordedRequest {
    QByteArray method;      // "GET", "POST", ...
    QString path;
    QString encodedQuery;   // as sent, percent-encoded
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    static RecordedRequest from(const QHttpServerRequest &request)
    {
        RecordedRequest r;
        r.method = QVariant::fromValue(request.method()).toString().toUpper().toLatin1();
        r.path = request.url().path();
        r.encodedQuery = request.url().query(QUrl::FullyEncoded);
        r.headers = request.headers();
        r.body = request.body();
        return r;
    }

    QByteArray header(const QByteArray &name) const
    {
        for (const auto &h : headers) {
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return h.second;
        }
        return {};
    }
    bool hasHeader(const QByteArray &name) const
    {
        for (const auto &h : headers) {
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

} // namespace tuvek::test
