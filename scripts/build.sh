#!/usr/bin/env bash
# Configures and builds the default preset into build/.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
cmake --preset default >/dev/null
# Sources are collected by folder; when the set of files changes, make the app's automoc scan again so
# new QObject and QML types are never missed by an incremental build.
list="$(find core models services providers shell features widgets -type f \( -name '*.h' -o -name '*.cpp' \) | sort | md5sum)"
if [ "$(cat build/.app-sources 2>/dev/null)" != "$list" ]; then
  rm -f build/*_autogen/timestamp
  printf '%s' "$list" > build/.app-sources
fi
cmake --build --preset default -j "${TUVEK_JOBS:-$(nproc)}"
