#pragma once

class QQmlEngine;

namespace tuvek {
// Makes sure the "Tuvek" QML module (types and files) is registered before an engine imports it.
void ensureQmlModule();
// The same, and lets `engine` find the module's QML files (its qmldir lives at qrc:/Tuvek/). Every
// engine that loads the app's QML goes through this.
void ensureQmlModule(QQmlEngine &engine);
} // namespace tuvek
