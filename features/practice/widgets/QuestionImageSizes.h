#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>

#include <optional>

class QNetworkAccessManager;

namespace tuvek {

// The natural sizes of question pictures, so that a picture wider than its text can be drawn at the
// text's width (rich text draws a picture at its own size otherwise). Sizes are read from the image
// header: of a picture the precache loaded, of an inline data picture, or of one fetched here on first
// sight (through the engine's network access, so from the disk cache when it is there). One per process.
class QuestionImageSizes : public QObject
{
    Q_OBJECT
public:
    static QuestionImageSizes &instance();

    // The network access used to learn sizes not known yet (the QML engine's).
    void setNetwork(QNetworkAccessManager *network);

    // The natural size of the picture at `address`, when known.
    std::optional<QSize> size(const QString &address) const;
    // Learns the size from the picture's bytes (nothing when they are not a picture).
    void learn(const QString &address, const QByteArray &bytes);
    // Learns the size of `address` when it is not known yet: at once for a data picture, otherwise
    // once it has been fetched. Each address is asked for once.
    void ask(const QString &address);
    // Pictures the precache is fetching: their sizes come from it, so `ask` does not fetch them too;
    // `fetchFailed` lets a later `ask` try again.
    void expect(const QStringList &addresses);
    void fetchFailed(const QString &address);

    // For tests: forgets every size.
    void clear();

Q_SIGNALS:
    // A size became known.
    void learned(const QString &address);

private:
    QuestionImageSizes() = default;

    QHash<QString, QSize> m_sizes;
    QSet<QString> m_asked;
    QPointer<QNetworkAccessManager> m_network;
};

// What a question view shows as rich text: the prepared text (HTML, or plain text kept as written) with
// every picture wider than `maxWidth` drawn at that width, its height in proportion (sizes from the tag
// or from `sizes`; pictures of unknown size are asked for and left as they are), a picture at least half
// that wide in a paragraph of its own (rich text would otherwise reserve its height on the line before
// it), and lines 1.5 high: `lineGap` pixels between the lines of text, while a line holding a picture
// keeps its own height. `maxWidth` <= 0 changes no picture.
QString richQuestionText(const QString &text, bool html, qreal maxWidth, qreal lineGap, QuestionImageSizes &sizes);

} // namespace tuvek
