#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace tuvek {

// The absolute address of an image as written in a question, option or explanation text, or none when
// it is not to be loaded: surrounding white space is trimmed; empty and "data:" addresses give none;
// "http://" and "https://" addresses are kept; a root-relative path ("/img/q1.png") gets the API base
// address (without trailing slash) in front; any other relative path gives none.
std::optional<QString> absoluteImageUrl(const QString &address, const QUrl &apiBase);

// The distinct absolute image addresses of markdown images ![alt](address) and HTML <img src="...">
// tags in the texts, in order of first appearance (per text: markdown images first, then img tags).
// Null and empty texts are skipped.
QStringList extractQuestionImageUrls(const QList<std::optional<QString>> &texts, const QUrl &apiBase);

} // namespace tuvek
