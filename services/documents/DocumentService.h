#pragma once

#include "models/documents/AppDocument.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>

namespace tuvek {

class ApiClient;
class HttpCancel;

// Opens a downloaded file on this computer. The documents screen gives the desktop's; tests give
// their own, so no test ever starts an application.
class DocumentOpener
{
public:
    virtual ~DocumentOpener() = default;
    // Opens the file with its default application.
    virtual void open(const QString &path) = 0;
    // Shows the file in its folder without opening it.
    virtual void showInFolder(const QString &path) = 0;
};

// The study documents: the list and the download of one. No state of its own; make one where needed.
class DocumentService
{
public:
    // What became of a downloaded file.
    enum class Outcome { Opened, ShownInFolder };

    // `api` defaults to ApiClient::instance(); `folder` to the system's temporary folder.
    explicit DocumentService(ApiClient *api = nullptr, QString folder = QString());

    // GET "/app/v1/documents". ApiException and DecodeError pass through.
    QCoro::Task<QList<AppDocument>> list();

    // Downloads `filename` into the folder as "<ms since 1970>_<safe name>" and hands it to `opener`.
    // Only a 2xx reply is kept (any other status throws its ApiException and nothing is written); the body
    // goes to "<name>.part" first and is renamed when complete, so an interrupted download never leaves a
    // file under the final name. Document and image types (allowedTypes) are opened; anything else is
    // shown in its folder, never run. `progress` hears (received, total or -1); `cancel` stops it.
    // Returns the local path written and what was done with it.
    struct Result {
        QString path;
        Outcome outcome = Outcome::Opened;
    };
    QCoro::Task<Result> downloadAndOpen(QString filename, DocumentOpener *opener,
                                        std::function<void(qint64, qint64)> progress = {},
                                        HttpCancel *cancel = nullptr);

    // Every character other than ASCII letters, digits, "_", "." and "-" becomes "_".
    static QString safeName(const QString &filename);
    // The request path: "/app/v1/documents/" + the name as one percent-encoded path segment.
    static QString requestPath(const QString &filename);
    // The extensions opened with the default application.
    static const QStringList &allowedTypes();
    static bool isAllowedType(const QString &path);

private:
    ApiClient *api() const;

    ApiClient *m_api;
    QString m_folder;
};

} // namespace tuvek
