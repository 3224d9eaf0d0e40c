#pragma once

#include "Identity.h"

#include <QJsonArray>

namespace tuvek::refservice {

class Routes;

// What a candidate reads: the results history, the message inbox, the documents, and the question
// diagrams under "/static/".
class LibraryApi
{
public:
    LibraryApi(ServiceContext &context, Identity &identity) : m_context(context), m_identity(identity) {}

    void addRoutes(Routes &routes);

    Reply results(const Request &req);
    Reply inbox(const Request &req);
    Reply documents(const Request &req);
    Reply document(const Request &req, const QString &encodedName);
    Reply staticFile(const QString &encodedName);

private:
    ServiceContext &m_context;
    Identity &m_identity;
};

// One page of an inbox (`all` holds the messages with ascending ids): "items" newest first, at most
// `limit` of them, older than `before_id` when given, and "next_before_id", the cursor of the next
// older page or null at the end.
Reply inboxPage(const QJsonArray &all, const QUrlQuery &query);

} // namespace tuvek::refservice
