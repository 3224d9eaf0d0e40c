#!/usr/bin/env bash
# Installs everything, builds, and runs every test. Extra arguments go to ctest (-L core, -R name, ...).
# Tests run offscreen with an isolated HOME inside a private D-Bus session with an unlocked keyring, so
# the real encrypted store is exercised.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install.sh"
bash "$root/scripts/build.sh"
# Tests run side by side, one per core (each has its own data folder and port); TUVEK_TEST_JOBS=1 runs them
# one at a time.
exec bash "$root/scripts/in-test-session.sh" ctest --test-dir "$root/build" --output-on-failure \
  --parallel "${TUVEK_TEST_JOBS:-$(nproc)}" "$@"
