#pragma once

#include "models/practice/PracticeResults.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

class QQuickItem;

namespace tuvek {

// The results screen: the finished session's score, subjects, share card and share text. It reads the
// session once, when the page is built (the results stay until the candidate leaves), and never calls
// the server.
class ResultsBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasResults READ hasResults CONSTANT)
    Q_PROPERTY(bool guest READ guest CONSTANT)
    Q_PROPERTY(QString cardName READ cardName NOTIFY candidateChanged)
    Q_PROPERTY(QString cardFirstName READ cardFirstName NOTIFY candidateChanged)
    Q_PROPERTY(QString modeLabel READ modeLabel CONSTANT)
    Q_PROPERTY(QString totalScoreText READ totalScoreText CONSTANT)
    Q_PROPERTY(QString percentText READ percentText CONSTANT)
    Q_PROPERTY(double percent READ percent CONSTANT)
    Q_PROPERTY(QString countsLine READ countsLine CONSTANT)
    Q_PROPERTY(QString cardSummaryLine READ cardSummaryLine CONSTANT)
    Q_PROPERTY(QVariantList subjects READ subjects CONSTANT)
    Q_PROPERTY(QVariantList cardSubjects READ cardSubjects CONSTANT)
    Q_PROPERTY(QString webAddress READ webAddress CONSTANT)
    Q_PROPERTY(QString shareText READ shareText NOTIFY candidateChanged)
    Q_PROPERTY(bool celebrate READ celebrate CONSTANT)
    Q_PROPERTY(int celebrationsPlayed READ celebrationsPlayed NOTIFY celebrationsPlayedChanged)
    Q_PROPERTY(int celebrationFreezeMs READ celebrationFreezeMs CONSTANT)
    Q_PROPERTY(bool sharing READ sharing NOTIFY sharingChanged)
    Q_PROPERTY(QString lastSharedFile READ lastSharedFile NOTIFY sharingChanged)

public:
    explicit ResultsBackend(QObject *parent = nullptr);

    bool hasResults() const { return m_results.has_value(); }
    bool guest() const { return m_guest; }
    QString cardName() const { return m_cardName; }
    QString cardFirstName() const;
    QString modeLabel() const;
    QString totalScoreText() const;
    QString percentText() const;
    double percent() const;
    QString countsLine() const;
    QString cardSummaryLine() const;
    QVariantList subjects() const;
    QVariantList cardSubjects() const;
    QString webAddress() const;
    QString shareText() const;
    // The celebration plays for a percent of at least 50.
    bool celebrate() const;
    int celebrationsPlayed() const { return m_celebrationsPlayed; }
    bool sharing() const { return m_sharing; }
    // -1, or where still pictures stop the celebration's time (setCelebrationFreezeMs).
    int celebrationFreezeMs() const;
    static void setCelebrationFreezeMs(int ms);
    QString lastSharedFile() const { return m_lastSharedFile; }

    // The celebration asks once it has been shown; true only the first time for this page.
    Q_INVOKABLE bool takeCelebration();
    // Captures `boundary` and shares it with the share text.
    Q_INVOKABLE void share(QQuickItem *boundary);
    // Close button and Home: drops the finished session, then "/welcome" for a guest session, else "/home".
    Q_INVOKABLE void leave();

    // "Timed Practice · 120 min", ...; an unknown key unchanged.
    static QString modeLabelOf(const QString &mode);
    // "<first word> scored <score>/400 on TUVEK JAMB AI!\n...": "I" when no candidate is signed in.
    static QString shareTextFor(const PracticeResults &results, const QString &fullName, const QUrl &download);
    // The shared step of every way out of a finished session (results and review).
    static void leaveFinishedSession();

Q_SIGNALS:
    // The signed-in candidate changed (their name is on the card and in the share text).
    void candidateChanged();
    void celebrationsPlayedChanged();
    void sharingChanged();

private:
    void readCandidate();
    QCoro::Task<> _share(QPointer<QQuickItem> boundary);

    std::optional<PracticeResults> m_results;
    bool m_guest = false;
    QString m_fullName; // empty when nobody is signed in
    QString m_cardName;
    int m_celebrationsPlayed = 0;
    bool m_sharing = false;
    QString m_lastSharedFile;
};

} // namespace tuvek
