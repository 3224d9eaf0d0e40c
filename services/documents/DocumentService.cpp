#include "services/documents/DocumentService.h"

#include "core/ApiClient.h"
#include "core/ApiException.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace tuvek {

DocumentService::DocumentService(ApiClient *api, QString folder)
    : m_api(api)
    , m_folder(folder.isEmpty() ? QDir::tempPath() : std::move(folder))
{
}

ApiClient *DocumentService::api() const
{
    return m_api ? m_api : ApiClient::instance();
}

QCoro::Task<QList<AppDocument>> DocumentService::list()
{
    const QJsonObject reply = co_await api()->get(QStringLiteral("/app/v1/documents"));
    co_return AppDocument::listFromJson(reply);
}

QString DocumentService::safeName(const QString &filename)
{
    QString out = filename;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
            || u == '_' || u == '.' || u == '-';
        if (!keep)
            c = QLatin1Char('_');
    }
    return out;
}

QString DocumentService::requestPath(const QString &filename)
{
    // Only unreserved characters stay as they are: spaces, brackets, "/", "%" and the rest are encoded.
    return QStringLiteral("/app/v1/documents/") + QString::fromLatin1(QUrl::toPercentEncoding(filename));
}

const QStringList &DocumentService::allowedTypes()
{
    static const QStringList types{
        QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("ppt"),
        QStringLiteral("pptx"), QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("odt"),
        QStringLiteral("rtf"), QStringLiteral("txt"), QStringLiteral("png"), QStringLiteral("jpg"),
        QStringLiteral("jpeg"),
    };
    return types;
}

bool DocumentService::isAllowedType(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && allowedTypes().contains(name.mid(dot + 1).toLower());
}

QCoro::Task<DocumentService::Result> DocumentService::downloadAndOpen(QString filename, DocumentOpener *opener,
                                                                      std::function<void(qint64, qint64)> progress,
                                                                      HttpCancel *cancel)
{
    const QDir folder(m_folder);
    const QString safe = safeName(filename);
    // The time prefix keeps repeated downloads apart; two in the same millisecond take the next number.
    qint64 stamp = QDateTime::currentMSecsSinceEpoch();
    QString path;
    do {
        path = folder.filePath(QString::number(stamp++) + QLatin1Char('_') + safe);
    } while (QFileInfo::exists(path) || QFileInfo::exists(path + QStringLiteral(".part")));

    HttpRequest request;
    request.path = requestPath(filename);
    request.pathEncoded = true;
    request.downloadProgress = std::move(progress);
    request.cancel = cancel;
    const HttpReply reply = co_await api()->httpClient()->send(std::move(request));
    if (reply.status < 200 || reply.status > 299) {
        const QJsonValue detail = reply.json.isObject() ? reply.json.toObject().value(QLatin1String("detail"))
                                                        : QJsonValue(QJsonValue::Undefined);
        throw ApiException::fromStatus(reply.status, detail);
    }
    // A body shorter than announced is a broken download, whatever the transport said. (A compressed
    // body is announced by its compressed size; the transport checks that one.)
    bool sized = false;
    const qint64 announced = reply.header("Content-Length").toLongLong(&sized);
    const QByteArray encoding = reply.header("Content-Encoding").trimmed().toLower();
    if (sized && (encoding.isEmpty() || encoding == "identity") && announced != reply.body.size())
        throw ApiException::fromTransport(QStringLiteral("Connection closed after %1 of %2 bytes")
                                              .arg(reply.body.size())
                                              .arg(announced));

    const QString partial = path + QStringLiteral(".part");
    QFile file(partial);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(QStringLiteral("Could not save %1: %2").arg(safe, file.errorString()).toStdString());
    const bool written = file.write(reply.body) == reply.body.size() && file.flush();
    file.close();
    if (!written || !QFile::rename(partial, path)) {
        const QString why = file.errorString();
        QFile::remove(partial);
        throw std::runtime_error(QStringLiteral("Could not save %1: %2").arg(safe, why).toStdString());
    }

    Result result{path, Outcome::Opened};
    if (opener) {
        if (isAllowedType(path)) {
            opener->open(path);
        } else {
            opener->showInFolder(path);
            result.outcome = Outcome::ShownInFolder;
        }
    }
    co_return result;
}

} // namespace tuvek
