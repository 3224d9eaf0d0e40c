#pragma once

namespace tuvek {
// Makes sure the "Tuvek" QML module (types and files) is registered before an engine imports it.
void ensureQmlModule();
} // namespace tuvek
