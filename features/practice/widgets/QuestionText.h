#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tuvek {

// Turns a question, option or explanation text as the service sends it into what the question views
// show. Markdown images become <img> tags; root-relative image paths get the API origin in front (the
// address the precache loads, too). Images load only from http and https addresses and inline data
// images; an image with any other address (file:, qrc:, a relative path) is dropped and its alternative
// text kept. Background pictures, CSS pictures and style sheets of the service's HTML are dropped, and
// the result is read once more by Qt's own HTML parser: if that would still load anything else (a tag
// written in a way the checks do not see, a CSS escape), the text is shown as plain text. A text without
// HTML of its own stays text: around its images it is escaped and its line breaks kept, so "x<y and y>z"
// reads as written. This is the one preparation of server text for rich text: the practice screen's
// question views and the review's cards both use it.
struct PreparedText {
    QString text;
    bool html = false;  // render as rich text; otherwise as plain text
    bool operator==(const PreparedText &) const = default;
};

PreparedText prepareQuestionText(const QString &text, const QUrl &apiBase);
// The address an image is loaded from, or empty when it is not to be loaded.
QString loadableImageAddress(const QString &address, const QUrl &apiBase);

// `QuestionText.prepare(text, maxWidth)` for the question views, with the app's API base. Pictures wider
// than `maxWidth` are drawn at that width (their sizes come from QuestionImageSizes); `imageSizes`
// changes whenever a picture's size becomes known, so a view that passes it along is prepared again.
class QuestionText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int imageSizes READ imageSizes NOTIFY imageSizesChanged)
public:
    static QuestionText *create(QQmlEngine *engine, QJSEngine *);

    // {text, html, rich}; an empty or white-space text gives an empty text. `rich` is what a question view
    // shows (`richQuestionText`): pictures fitted to `maxWidth` (<= 0: at their own size), `lineGap`
    // pixels between lines of text.
    Q_INVOKABLE QVariantMap prepare(const QString &text, qreal maxWidth = 0, int imageSizes = 0,
                                    qreal lineGap = 0) const;

    int imageSizes() const { return m_imageSizes; }

Q_SIGNALS:
    void imageSizesChanged();

private:
    QuestionText();
    int m_imageSizes = 0;
};

} // namespace tuvek
