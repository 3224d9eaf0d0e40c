#!/usr/bin/env bash
# Installs everything, builds, and runs the app. When the local reference service is built, it is
# started on a free loopback port with the sample bank and the app is pointed at it; the service is
# stopped when the app exits.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install.sh"
bash "$root/scripts/build.sh"
app=("$root/build/host/tuvek_jamb_app")
# Without a desktop session there is no Secret Service for the sign-in tokens: give the app a private one
# for this run (a sign-in then lasts until the app exits).
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  app=(bash "$root/scripts/with-keyring.sh" "${app[@]}")
fi
service="$root/build/refservice/tuvek_refservice"
if [ -x "$service" ]; then
  data="${TUVEK_SERVICE_DATA:-$root/build/service-data}"
  mkdir -p "$data"
  fifo="$(mktemp -u)"; mkfifo "$fifo"
  "$service" --port 0 --data "$data" >"$fifo" &
  pid=$!
  trap 'kill $pid 2>/dev/null || true; rm -f "$fifo"' EXIT
  read -r base <"$fifo"
  echo "Reference service at $base"
  "${app[@]}" --api-base "$base" "$@"
else
  "${app[@]}" "$@"
fi
