/*
 * Provides the marketer's own HTTP client and the reading and removal of the marketer's tokens in
 * a given secure store; the only state held here is the one lazily built client.
 */
#include "services/marketer/MarketerSession.h"

#include "core/ApiClient.h"
#include "core/HttpClient.h"
#include "core/SecureStorage.h"

namespace tuvek::marketer {

HttpClient *httpClient()
{
    static HttpClient *client = [] {
        auto *c = new HttpClient(QUrl());
        c->setDefaultHeader("Accept", "application/json");
        return c;
    }();
    // Re-read at every call, so a base address or time-out changed on the API client reaches the
    // next marketer request.
    const HttpClient *api = ApiClient::instance()->httpClient();
    if (client->baseUrl() != api->baseUrl())
        client->setBaseUrl(api->baseUrl());
    client->setTimeouts(api->connectTimeout(), api->receiveTimeout());
    return client;
}

QCoro::Task<std::optional<QString>> accessToken(SecureStorage *storage)
{
    const std::optional<QString> token = co_await storage->read(kAccessTokenKey);
    if (!token || token->isEmpty())
        co_return std::nullopt;
    co_return token;
}

QCoro::Task<> removeTokens(SecureStorage *storage)
{
    co_await storage->remove(kAccessTokenKey);
    co_await storage->remove(kRefreshTokenKey);
}

} // namespace tuvek::marketer
