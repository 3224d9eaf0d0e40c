#pragma once

#include <QJSEngine>

namespace tuvek {

// For the static create() of a QML_SINGLETON backed by a process-wide C++ instance: QML gets that very
// instance and never deletes it.
template <typename T>
T *sharedWithQml(T &instance)
{
    QJSEngine::setObjectOwnership(&instance, QJSEngine::CppOwnership);
    return &instance;
}

} // namespace tuvek
