#pragma once

// Shared by the fuzz targets: the entry point libFuzzer calls, and helpers that turn raw bytes into the
// inputs the decoders take.

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace tuvek::fuzz {

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The input as a JSON object, or false when it is not one (most random inputs).
inline bool jsonObject(const uint8_t *data, size_t size, QJsonObject *out)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bytes(data, size));
    if (!doc.isObject())
        return false;
    *out = doc.object();
    return true;
}

} // namespace tuvek::fuzz
