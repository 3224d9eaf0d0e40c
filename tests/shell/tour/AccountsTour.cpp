// Further pictures of the sign-in, sign-up, about and boot screens.
#include "TourFixtures.h"

#include "core/ApiClient.h"
#include "core/MemorySecureStorage.h"
#include "features/splash/SplashBackend.h"
#include "providers/accounts/AuthNotifier.h"
#include "services/accounts/AuthService.h"
#include "support/ScreenQuery.h"

#include <QQuickWindow>

namespace tuvek::tour {
namespace {

// The splash page's boot decides over a sign-in state whose store is locked, as a locked keyring is.
void bootOverLockedStore(TourContext &c)
{
    // The store is created with the window as its parent object, so it stays alive after this
    // setup returns, for as long as the boot backend may use it.
    auto *store = new MemorySecureStorage(c.window);
    // Giving the in-memory store an unavailable reason is what lets it stand for a locked keyring
    // here. The splash page's boot then meets a failing store instead of an empty one.
    store->unavailableReason = QStringLiteral(
        "Could not read \"user_json\": access to the secure credential store was denied (is it locked?)");
    // This is a separate AuthNotifier built over the locked store, not the app's shared instance.
    // Only the boot backend that is handed this notifier sees the failure.
    auto *notifier = new AuthNotifier(AuthService(ApiClient::instance(), store), c.window);
    // The backend can only be reached once the splash route has opened, because it is looked up on
    // the current screen. The 1600 ms settle time of this stop then gives the boot time to reach
    // its decision.
    afterOpen(c, [notifier](QQuickWindow *w) {
        if (auto *boot = qobject_cast<SplashBackend *>(test::findOnCurrentScreen(w, "bootBackend")))
            boot->setAuthNotifier(notifier);
        else
            qWarning() << "[Tour] no boot backend on the splash page";
    });
}

// The area's order is 10, the lowest of these areas, so its pictures come before those of the home
// (30), drill (45) and marketer (70) areas.
const TourArea accounts(10, [] {
    return QList<TourStop>{
        {"/login", {}, "login_without_message"},
        {"/signup", {}, "signup_error",
         [](TourContext &c) {
             // The form is filled and sent only after the sign-up screen is open. The field, chip
             // and button names must match the object names on that screen; a missing one only
             // gives a warning.
             afterOpen(c, [](QQuickWindow *w) {
                 type(w, "fullNameField", "Ada Obi");
                 type(w, "phoneField", "08012345678");
                 type(w, "passwordField", "secret1");
                 type(w, "confirmPasswordField", "secret1");
                 // Subject chips are named "chip_" followed by the subject, so each name here
                 // picks one subject.
                 for (const char *chip : {"chip_Use of English", "chip_Physics", "chip_Chemistry"})
                     click(w, QString::fromLatin1(chip));
                 // Pressing activate after the form is filled leads to the state the file name
                 // signup_error records.
                 click(w, "activateButton");
             });
         }},
        {"/info", {}, "info_support_dialog", [](TourContext &c) { afterOpen(c, [](QQuickWindow *w) { click(w, "contactButton"); }); }},
        {"/login", {}, "login_forgot_password", [](TourContext &c) { afterOpen(c, [](QQuickWindow *w) { click(w, "forgotPasswordButton"); }); }},
        // Before the forced update: its version route stays on the server.
        {"/splash", {}, "splash_store_failure", bootOverLockedStore, 1600},
        {"/splash", {}, "splash_force_update",
         [](TourContext &c) {
             // Routes added to the server are not removed, so this version answer stays for every
             // later stop. That is why the store-failure stop is placed before this one.
             c.server.http().route("/app/v1/version", [] {
                 // The reply sets force_update to true.
                 return QHttpServerResponse(QJsonObject{
                     {"success", true}, {"latest_version", "1.4.0"}, {"min_supported_version", "1.3.0"},
                     {"download_url", "https://tuvekjamb.ng/download"},
                     {"release_notes", "Faster question loading and a clearer results screen."},
                     {"force_update", true}});
             });
         },
         1600},
    };
});

} // namespace
} // namespace tuvek::tour
