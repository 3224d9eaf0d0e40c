#!/usr/bin/env bash
# Runs a command with an isolated HOME, offscreen Qt, a private D-Bus session and an unlocked
# gnome-keyring serving the Secret Service, then removes the temporary HOME.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
home="$(mktemp -d /tmp/tuvek-home.XXXXXX)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
       XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
rc=0
bash "$here/with-keyring.sh" "$@" || rc=$?
exit $rc
