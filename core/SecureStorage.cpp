/*
 * Lazily creates a keychain-backed store as the default instance; setInstance replaces it without
 * deleting the previous one.
 */
#include "core/SecureStorage.h"

#include "core/KeychainSecureStorage.h"

namespace tuvek {

namespace {
SecureStorage *&current()
{
    static SecureStorage *storage = nullptr;
    return storage;
}
} // namespace

SecureStorage *SecureStorage::instance()
{
    SecureStorage *&storage = current();
    if (!storage)
        storage = new KeychainSecureStorage();
    return storage;
}

void SecureStorage::setInstance(SecureStorage *storage)
{
    current() = storage;
}

QCoro::Task<> SecureStorage::clearAuth()
{
    // The removals run one after another; a throw stops the remaining ones.
    co_await remove(kAccessTokenKey);
    co_await remove(kRefreshTokenKey);
    co_await remove(kUserJsonKey);
}

} // namespace tuvek
