#pragma once

#include "models/accounts/User.h"

#include <optional>

namespace tuvek {

// Whether a candidate is signed in, and who. Immutable: every change publishes a new value.
class AuthState
{
public:
    // No candidate, restore of the saved sign-in still running (the initial value).
    static AuthState restoring() { return AuthState(std::nullopt, true); }
    static AuthState signedOut() { return AuthState(std::nullopt, false); }
    static AuthState signedIn(User user) { return AuthState(std::move(user), false); }

    const std::optional<User> &user() const { return m_user; }
    bool loading() const { return m_loading; }
    bool isSignedIn() const { return m_user.has_value(); }

    bool operator==(const AuthState &) const = default;

private:
    AuthState(std::optional<User> user, bool loading) : m_user(std::move(user)), m_loading(loading) { }

    std::optional<User> m_user;
    bool m_loading;
};

} // namespace tuvek
