#pragma once

#include "models/documents/AppDocument.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

namespace tuvek {

class DocumentOpener;
class HttpCancel;

// The document list of the whole run: fetched on the first visit of the documents screen and kept (a
// failed load too) until "Try again".
class DocumentsQuery : public QObject
{
    Q_OBJECT
public:
    enum class State { Idle, Loading, Data, Error };

    static DocumentsQuery *instance();

    // Starts the first load; later calls do nothing.
    void load();
    // Loads again (after a failure).
    void retry();

    State state() const { return m_state; }
    const QList<AppDocument> &documents() const { return m_documents; }
    QString errorText() const { return m_errorText; }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> run();

    State m_state = State::Idle;
    QList<AppDocument> m_documents;
    QString m_errorText;
};

// State and actions of the documents screen: the list (syllabus documents also in "Quick access"), and
// the downloads with their progress, each of which can be cancelled.
class DocumentsBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY listChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY listChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY listChanged)
    Q_PROPERTY(QString errorDetail READ errorDetail NOTIFY listChanged)
    Q_PROPERTY(QVariantList documents READ documents NOTIFY listChanged)
    Q_PROPERTY(QVariantList syllabus READ syllabus NOTIFY listChanged)
    Q_PROPERTY(QVariantMap downloads READ downloads NOTIFY downloadsChanged)

public:
    explicit DocumentsBackend(QObject *parent = nullptr);
    ~DocumentsBackend() override;

    bool loading() const;
    bool failed() const;
    // "Could not load documents.\n" + the failure's text form.
    QString errorText() const;
    // The technical text of the failure, for support.
    QString errorDetail() const;
    // Each: {filename, size}.
    QVariantList documents() const;
    QVariantList syllabus() const;
    // By file name, the downloads running: progress from 0 to 1, or -1 while the size is unknown.
    QVariantMap downloads() const;

    Q_INVOKABLE void retry();
    // Downloads the document and opens it; while it runs, a second tap on it does nothing.
    Q_INVOKABLE void open(const QString &filename);
    Q_INVOKABLE void cancel(const QString &filename);

    // Tests: the opener every documents screen uses (nullptr: the desktop's).
    static void setOpenerForTesting(DocumentOpener *opener);
    // Tests: the folder downloads go to (empty: the system's temporary folder).
    static void setFolderForTesting(const QString &folder);

Q_SIGNALS:
    void listChanged();
    void downloadsChanged();

private:
    QCoro::Task<> _open(QString filename);

    struct Download {
        QPointer<HttpCancel> cancel;
        double progress = -1;
    };
    QHash<QString, Download> m_downloads;
    bool m_closing = false;
};

} // namespace tuvek
