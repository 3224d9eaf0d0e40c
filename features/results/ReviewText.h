#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tuvek {

// Turns a question text (plain text, HTML, markdown images "![alt](src)") into the HTML subset Qt's rich
// text shows: markdown images become <img> tags, root-relative image paths get the API base, plain text is
// escaped with its line breaks kept. Scripts, styles and event attributes are dropped.
class ReviewText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ReviewText(QObject *parent = nullptr) : QObject(parent) { }
    Q_INVOKABLE static QString toRichText(const QString &source);
};

} // namespace tuvek
