#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with an unlocked gnome-keyring of its own serving the
# Secret Service. The keyring's files live in a temporary folder that is removed afterwards, so nothing
# it held outlives the command. Used by the tests, and by scripts/run.sh on machines without a desktop
# session.
set -euo pipefail
if [ -z "${TUVEK_IN_KEYRING_SESSION:-}" ]; then
  keyring_home="$(mktemp -d /tmp/tuvek-keyring.XXXXXX)"
  trap 'rm -rf "$keyring_home"' EXIT
  export TUVEK_IN_KEYRING_SESSION="$keyring_home"
  [ -n "${XDG_RUNTIME_DIR:-}" ] || { export XDG_RUNTIME_DIR="$keyring_home/run"; mkdir -m 700 -p "$XDG_RUNTIME_DIR"; }
  rc=0
  dbus-run-session -- bash "${BASH_SOURCE[0]}" "$@" || rc=$?
  exit $rc
fi
# Inside the D-Bus session: the daemon stays in the foreground so that it can be stopped when the
# command ends and never holds the caller's output open.
printf 'tuvek-keyring' | XDG_DATA_HOME="$TUVEK_IN_KEYRING_SESSION/data" \
  gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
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
