#pragma once

#include "features/practice/PracticeStarter.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

namespace tuvek {

class CatalogProvider;

// State and logic of the setup page: the five selections (mode, subject, year, practice set, question
// source) over the catalog, their defaults (first mode, first subject, first year of that subject; a
// practice set is never preselected), whether a start is possible, and the start itself with the offer
// to resume an unfinished session. A start runs one at a time: a second press while one runs does
// nothing.
class PracticeSetupBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool catalogLoading READ catalogLoading NOTIFY catalogChanged)
    Q_PROPERTY(bool catalogFailed READ catalogFailed NOTIFY catalogChanged)
    // A failed catalog in plain words, and the technical reason beneath it (for support).
    Q_PROPERTY(QString failureText READ failureText NOTIFY catalogChanged)
    Q_PROPERTY(QString failureDetail READ failureDetail NOTIFY catalogChanged)
    Q_PROPERTY(QVariantList modes READ modes NOTIFY catalogChanged)
    Q_PROPERTY(QStringList subjects READ subjects NOTIFY catalogChanged)
    Q_PROPERTY(QVariantList practiceSets READ practiceSets NOTIFY catalogChanged)
    Q_PROPERTY(QVariantList years READ years NOTIFY selectionChanged)
    Q_PROPERTY(QString mode READ mode NOTIFY selectionChanged)
    Q_PROPERTY(QString subject READ subject NOTIFY selectionChanged)
    Q_PROPERTY(int year READ year NOTIFY selectionChanged)  // 0: none
    Q_PROPERTY(QVariant practiceSetId READ practiceSetId NOTIFY selectionChanged)  // null: none
    Q_PROPERTY(QString source READ source NOTIFY selectionChanged)
    Q_PROPERTY(bool canStart READ canStart NOTIFY selectionChanged)
    Q_PROPERTY(bool starting READ starting NOTIFY startingChanged)
    // The page is the current screen (the QML binds its StackView status); nothing is shown or opened
    // for a page that is leaving.
    Q_PROPERTY(bool active MEMBER m_active NOTIFY activeChanged)

public:
    explicit PracticeSetupBackend(QObject *parent = nullptr);
    // For tests: another catalog and controller.
    PracticeSetupBackend(CatalogProvider *catalog, PracticeSession session, QObject *parent = nullptr);

    // The catalog pages built from QML use (tests and the screenshot tour); nullptr: the app-wide one.
    static void setDefaultCatalog(CatalogProvider *catalog);

    bool catalogLoading() const;
    bool catalogFailed() const;
    QString failureText() const;
    // The technical text of the catalog's failure, for support.
    QString failureDetail() const;
    QVariantList modes() const;
    QStringList subjects() const;
    QVariantList practiceSets() const;
    QVariantList years() const;
    QString mode() const { return m_mode; }
    QString subject() const { return m_subject; }
    int year() const { return m_year.value_or(0); }
    QVariant practiceSetId() const;
    QString source() const { return m_source; }
    bool canStart() const;
    bool starting() const { return m_starter.starting(); }

    Q_INVOKABLE void selectMode(const QString &key);
    // Clears the year; the default then picks the new subject's first year.
    Q_INVOKABLE void selectSubject(const QString &subject);
    Q_INVOKABLE void selectYear(int year);
    Q_INVOKABLE void selectPracticeSet(const QVariant &id);
    // "government" (past questions) or "practice" (a practice set); year and set are kept.
    Q_INVOKABLE void selectSource(const QString &source);
    Q_INVOKABLE void start();
    // Loads a failed catalog again.
    Q_INVOKABLE void retryCatalog();

    // What the start sends: mode, set id (practice only), source, subject, year (government only).
    struct StartRequest {
        QString mode;
        std::optional<qint64> practiceSetId;
        QString source;
        QString subject;
        std::optional<int> year;
    };
    StartRequest request() const;

Q_SIGNALS:
    void catalogChanged();
    void selectionChanged();
    void startingChanged();
    void activeChanged();

private:
    void applyDefaults();
    QCoro::Task<> _start();

    QPointer<CatalogProvider> m_catalog;
    QString m_mode;
    QString m_subject;
    std::optional<int> m_year;
    std::optional<qint64> m_practiceSetId;
    QString m_source = QStringLiteral("government");
    bool m_active = true;
    PracticeStarter m_starter;
};

} // namespace tuvek
