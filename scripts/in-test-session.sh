#!/usr/bin/env bash
# Runs a command with an isolated HOME, offscreen Qt, a private D-Bus session and an unlocked
# gnome-keyring serving the Secret Service, then removes the temporary HOME.
set -euo pipefail
if [ -z "${TUVEK_IN_TEST_SESSION:-}" ]; then
  home="$(mktemp -d /tmp/tuvek-home.XXXXXX)"
  trap 'rm -rf "$home"' EXIT
  export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
         XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" TUVEK_IN_TEST_SESSION=1
  dbus-run-session -- bash "${BASH_SOURCE[0]}" "$@"
  exit $?
fi
# Inside the D-Bus session: start the keyring with an empty password, unlocked.
eval "$(printf 'tuvek-test' | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK 2>/dev/null || true
exec "$@"
