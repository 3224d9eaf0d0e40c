#!/usr/bin/env bash
# Builds the app and takes the screenshot tour: one PNG per route in build/tour/ (offscreen, no network).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/build.sh"
TUVEK_BINARY_DIR="$root/build" bash "$root/scripts/in-test-session.sh" "$root/build/tests/shell/tst_tour" "$@"
echo "Pictures in $root/build/tour/"
