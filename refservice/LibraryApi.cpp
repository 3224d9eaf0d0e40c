/*
 * Serves a logged-in candidate's completed results, inbox messages and the files of the documents
 * folder, plus public images from the embedded static resources. Every route except the static one
 * first resolves the candidate from the bearer token and returns that 401 refusal if it fails. A
 * document download must pass a name check and must be a listed file that is not a link, whose
 * folder resolves to the documents folder itself, before any bytes are read.
 */
#include "LibraryApi.h"

#include "Seed.h"
#include "SessionJson.h"
#include "Transport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace tuvek::refservice {

namespace {

QString sizeText(qint64 bytes)
{
    // Example: 1023 gives "1023 B", 1536 gives "1.5 KB" and 3145728 gives "3.0 MB".
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(bytes / 1024.0, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(bytes / (1024.0 * 1024.0), 0, 'f', 1);
}

} // namespace

void LibraryApi::addRoutes(Routes &routes)
{
    routes.add("GET", "/app/v1/results", this, &LibraryApi::results);
    routes.add("GET", "/app/v1/notifications/inbox", this, &LibraryApi::inbox);
    routes.add("GET", "/app/v1/documents", this, &LibraryApi::documents);
    routes.addGetPrefix("/app/v1/documents/", [this](const Request &req, const QString &rest) { return document(req, rest); });
    routes.addGetPrefix("/static/", [this](const Request &, const QString &rest) { return staticFile(rest); });
}

Reply inboxPage(const QJsonArray &all, const QUrlQuery &query)
{
    int limit = 30;
    qint64 beforeId = 0;
    Reply err;
    if (!paging(query, 30, &limit, &beforeId, &err))
        return err;
    QJsonArray items;
    qint64 next = 0;
    // Walks from the end of the array and skips ids at or above the before_id cursor. Example: ids
    // 1 to 50 with limit 30 and no cursor give 50 down to 21; reaching 20 with the page full sets
    // next_before_id to 21, and a page that reaches the start of the array gets null.
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
        const qint64 id = all.at(i).toObject().value("id").toInteger();
        if (beforeId && id >= beforeId)
            continue;
        if (items.size() == limit) {
            next = items.last().toObject().value("id").toInteger();
            break;
        }
        items.append(all.at(i));
    }
    return ok({{"items", items}, {"next_before_id", next ? QJsonValue(next) : QJsonValue()}});
}

Reply LibraryApi::results(const Request &req)
{
    Reply err;
    Candidate *c = m_identity.candidate(req, &err);
    if (!c)
        return err;
    int limit = 20;
    // Only the limit is used here; the cursor that paging parses is ignored, so the first page is
    // always returned.
    qint64 unused = 0;
    if (!paging(req.query, 20, &limit, &unused, &err))
        return err;
    QList<const Session *> done;
    for (const auto &s : std::as_const(m_context.store()).sessions())
        if (s.completed && s.candidateId == c->id)
            done << &s;
    // Sorted newest first by end time, then cut to the limit.
    std::sort(done.begin(), done.end(), [](const Session *a, const Session *b) { return a->endedAt > b->endedAt; });
    QJsonArray sessions;
    for (const Session *s : done.mid(0, limit))
        sessions.append(pastResultJson(*s));
    return ok({{"sessions", sessions}});
}

Reply LibraryApi::inbox(const Request &req)
{
    Reply err;
    if (!m_identity.candidate(req, &err))
        return err;
    return inboxPage(candidateMessages(), req.query);
}

Reply LibraryApi::documents(const Request &req)
{
    Reply err;
    if (!m_identity.candidate(req, &err))
        return err;
    QJsonArray list;
    const QDir dir(m_context.documentsDir());
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        // Symbolic links and hidden files are never listed, and the checks in document refuse to
        // serve them too.
        if (fi.isSymLink() || fi.fileName().startsWith(u'.'))
            continue;
        list.append(QJsonObject{{"filename", fi.fileName()}, {"file_size", fi.size()},
                                {"file_size_formatted", sizeText(fi.size())},
                                {"is_syllabus", fi.fileName().contains(QLatin1String("syllabus"), Qt::CaseInsensitive)}});
    }
    return ok({{"documents", list}});
}

Reply LibraryApi::document(const Request &req, const QString &encodedName)
{
    Reply err;
    if (!m_identity.candidate(req, &err))
        return err;
    // The name must be one plain file name of the documents folder. Anything that could point
    // elsewhere (separators, "..", a drive or an absolute path, in any encoding) is refused before
    // the file system is touched. It is decoded once: "%2528" names a file called "%28", not "(".
    const QString name = QUrl::fromPercentEncoding(encodedName.toUtf8());
    static const QRegularExpression forbidden(QStringLiteral(R"([/\\:\x00-\x1f]|\.\.)"));
    // Both forms are checked: the raw name for a slash, and the decoded name for emptiness, a
    // leading dot, any separator, colon or control character, and "..".
    if (encodedName.contains(u'/') || name.isEmpty() || name.startsWith(u'.') || forbidden.match(name).hasMatch())
        return failure(400, "invalid_document_name", "That document name is not allowed.");
    const QDir dir(m_context.documentsDir());
    const QFileInfo fi(dir.filePath(name));
    // The name must be among the folder's regular entries, and its resolved folder must equal the
    // documents folder, so a name that passes the pattern still cannot reach any other file.
    const bool listed = dir.entryList(QDir::Files | QDir::NoDotAndDotDot).contains(name);
    if (!listed || fi.isSymLink() || fi.canonicalPath() != QFileInfo(dir.absolutePath()).canonicalFilePath())
        return failure(404, "document_not_found", "Not found.");
    QFile f(fi.filePath());
    if (!f.open(QIODevice::ReadOnly))
        return failure(404, "document_not_found", "Not found.");
    const QString suffix = fi.suffix().toLower();
    // Only pdf and txt get their own types; every other suffix is sent as octet-stream.
    const QByteArray type = suffix == QLatin1String("pdf") ? "application/pdf"
        : suffix == QLatin1String("txt")                   ? "text/plain; charset=utf-8"
                                                           : "application/octet-stream";
    return {200, f.readAll(), type};
}

Reply LibraryApi::staticFile(const QString &encodedName)
{
    // Only a plain base name of letters, digits, underscores and hyphens with a png, jpg or gif
    // suffix is served; any other name, or one with no matching resource, gets the not-found
    // reply.
    static const QRegularExpression safe(QStringLiteral(R"(^[A-Za-z0-9_-]+\.(png|jpg|gif)$)"));
    const QRegularExpressionMatch name = safe.match(encodedName);
    QFile f(QStringLiteral(":/refservice/static/") + encodedName);
    if (!name.hasMatch() || !f.open(QIODevice::ReadOnly))
        return notFound();
    const QString suffix = name.captured(1);
    const QByteArray type = suffix == QLatin1String("jpg") ? "image/jpeg"
        : suffix == QLatin1String("gif")                   ? "image/gif"
                                                           : "image/png";
    return {200, f.readAll(), type};
}

} // namespace tuvek::refservice
