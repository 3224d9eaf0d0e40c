#pragma once

// Shared set-up of the account tests: a loopback service answering the account and version paths with
// canned replies and recording every request, the API client pointed at it, and an in-memory store.

#include "core/ApiClient.h"
#include "core/MemorySecureStorage.h"
#include "models/accounts/User.h"
#include "support/Await.h"
#include "support/LoopbackApi.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace tuvek::test {

// Answers the account and version paths; one without a reply answers 404 {"success":false,"detail":"Not found."}.
class FakeService : public CannedService
{
public:
    FakeService();
};

// A candidate object as the server sends it.
QJsonObject candidateJson(const QString &fullName = QStringLiteral("Ada Obi"), int id = 7);

// Points the API client at `base` (short time-outs) and installs a fresh in-memory store.
MemorySecureStorage *installClient(const QUrl &base);

} // namespace tuvek::test

