// Further pictures of the sign-in, sign-up, about and boot screens.
#include "TourFixtures.h"

namespace tuvek::tour {
namespace {

const TourArea accounts(10, [] {
    return QList<TourStop>{
        {"/login", {}, "login_without_message"},
        {"/signup", {}, "signup_error",
         [](TourContext &c) {
             afterOpen(c, [](QQuickWindow *w) {
                 type(w, "fullNameField", "Ada Obi");
                 type(w, "phoneField", "08012345678");
                 type(w, "passwordField", "secret1");
                 type(w, "confirmPasswordField", "secret1");
                 for (const char *chip : {"chip_Use of English", "chip_Physics", "chip_Chemistry"})
                     click(w, QString::fromLatin1(chip));
                 click(w, "activateButton");
             });
         }},
        {"/info", {}, "info_support_dialog", [](TourContext &c) { afterOpen(c, [](QQuickWindow *w) { click(w, "contactButton"); }); }},
        {"/login", {}, "login_forgot_password", [](TourContext &c) { afterOpen(c, [](QQuickWindow *w) { click(w, "forgotPasswordButton"); }); }},
        {"/splash", {}, "splash_force_update",
         [](TourContext &c) {
             c.server.http().route("/app/v1/version", [] {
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
