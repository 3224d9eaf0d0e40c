/*
 * Helpers for the accounts tests: a canned fake service for the auth, registration and version
 * paths, a sample candidate in the server's JSON shape, and a setup that installs in-memory secure
 * storage and points the API client at a base URL.
 */
#include "AccountsFixture.h"

#include "core/SecureStorage.h"

#include <QJsonArray>

namespace tuvek::test {

namespace {
const QStringList kPaths = {
    QStringLiteral("/app/v1/auth/login"),
    QStringLiteral("/app/v1/auth/logout"),
    QStringLiteral("/app/v1/auth/me"),
    QStringLiteral("/app/v1/auth/refresh"),
    QStringLiteral("/app/v1/registration/complete-signup"),
    QStringLiteral("/app/v1/version"),
};
} // namespace

FakeService::FakeService()
    : CannedService(kPaths, QByteArrayLiteral("{\"success\":false,\"detail\":\"Not found.\"}"))
{
}

QJsonObject candidateJson(const QString &fullName, int id)
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("telegram_id"), QStringLiteral("tg-%1").arg(id)},
        {QStringLiteral("full_name"), fullName},
        {QStringLiteral("phone_number"), QStringLiteral("08012345678")},
        {QStringLiteral("subject_combination"),
         QJsonArray{QStringLiteral("Use of English"), QStringLiteral("Physics")}},
        {QStringLiteral("exam_year"), 2026},
        {QStringLiteral("status"), QStringLiteral("active")},
        {QStringLiteral("is_marketer"), false},
    };
}

MemorySecureStorage *installClient(const QUrl &base)
{
    static MemorySecureStorage *previous = nullptr;
    auto *storage = new MemorySecureStorage();
    SecureStorage::setInstance(storage);
    // The old storage is freed only after the new one is installed, so SecureStorage never holds a
    // freed pointer; on the first call this deletes nullptr, which does nothing.
    delete previous;
    previous = storage;
    pointApiAt(base);
    return storage;
}

} // namespace tuvek::test
