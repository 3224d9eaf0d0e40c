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
# Inside the D-Bus session: a keyring daemon of our own, unlocked with a throw-away password, kept in the
# foreground so that it can be stopped when the command ends and never holds the caller's output open.
printf 'tuvek-test' | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
keyring=$!
for _ in $(seq 1 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && break
  sleep 0.1
done
rc=0
"$@" || rc=$?
kill "$keyring" 2>/dev/null || true
wait "$keyring" 2>/dev/null || true
exit $rc
