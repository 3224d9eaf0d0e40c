/*
 * Captures a request served by the loopback server as plain values, so a test can inspect it after
 * the reply has been sent. from() copies the method, path, percent-encoded query, headers and
 * body; header lookups go through findHttpHeader.
 */
#pragma once

#include "core/HttpClient.h"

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
    HttpHeaders headers;
    QByteArray body;

    static RecordedRequest from(const QHttpServerRequest &request)
    {
        RecordedRequest r;
        // The method enum is turned into its name through QVariant and upper-cased.
        r.method = QVariant::fromValue(request.method()).toString().toUpper().toLatin1();
        r.path = request.url().path();
        r.encodedQuery = request.url().query(QUrl::FullyEncoded);
        r.headers = request.headers();
        r.body = request.body();
        return r;
    }

    // A missing header yields an empty array; use hasHeader to tell it apart from a header with an
    // empty value.
    QByteArray header(const QByteArray &name) const { return findHttpHeader(headers, name).value_or(QByteArray()); }
    bool hasHeader(const QByteArray &name) const { return findHttpHeader(headers, name).has_value(); }
    // A body that does not parse as a JSON object yields an empty object.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

} // namespace tuvek::test
