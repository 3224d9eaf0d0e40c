#!/usr/bin/env bash
# Installs everything, builds, and runs every test. Extra arguments go to ctest (-L core, -R name, ...).
# Tests run offscreen with an isolated HOME inside a private D-Bus session with an unlocked keyring, so
# the real encrypted store is exercised.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install.sh"
bash "$root/scripts/build.sh"
exec bash "$root/scripts/in-test-session.sh" ctest --test-dir "$root/build" --output-on-failure "$@"
