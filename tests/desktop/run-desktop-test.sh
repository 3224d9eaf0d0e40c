#!/usr/bin/env bash
# Runs one desktop test: the real program on an X server of its own (Xvfb), with a private D-Bus session,
# keyring and accessibility bus (its IsEnabled set before the program starts, as a screen reader does),
# against a fresh reference service. The driver reads the accessibility tree from outside the process and
# gives input through XTEST (xdotool), as a candidate with a screen reader would.
#   run-desktop-test.sh <app> <refservice> <driver.py> [driver arguments...]
# TUVEK_DESKTOP_KEEP=<dir> keeps the logs and the pictures of failed steps there.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"

if [ -z "${TUVEK_DESKTOP_INSIDE:-}" ]; then
  # A D-Bus session and keyring of this test's own, whatever session the caller runs in.
  export TUVEK_DESKTOP_INSIDE=1
  exec env -u TUVEK_IN_KEYRING_SESSION -u DBUS_SESSION_BUS_ADDRESS -u AT_SPI_BUS_ADDRESS \
    bash "$root/scripts/with-keyring.sh" bash "${BASH_SOURCE[0]}" "$@"
fi

app="$1" service="$2" driver="$3"
shift 3
work="$(mktemp -d "${TMPDIR:-/tmp}/tuvek-desktop.XXXXXX")"
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  if [ -n "${TUVEK_DESKTOP_KEEP:-}" ]; then mkdir -p "$TUVEK_DESKTOP_KEEP" && cp -r "$work"/. "$TUVEK_DESKTOP_KEEP"/; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The program's own folders, empty: it starts signed out.
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" \
       XDG_CACHE_HOME="$work/home/cache"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"

# An X server on a free display number.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# The accessibility bus of this session (started by D-Bus activation), enabled before the program starts.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
  string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null

# The reference service on a free port; its first line is its address.
mkdir -p "$work/service"
"$service" --port 0 --data "$work/service" ${TUVEK_DESKTOP_SERVICE_ARGS:-} >"$work/service.out" 2>"$work/service.log" &
pids+=($!)
for _ in $(seq 1 100); do [ -s "$work/service.out" ] && break; sleep 0.1; done
base="$(head -n1 "$work/service.out")"
[ -n "$base" ] || { echo "the reference service did not start" >&2; cat "$work/service.log" >&2; exit 1; }

unset QT_QPA_PLATFORM QT_ACCESSIBILITY QT_LINUX_ACCESSIBILITY_ALWAYS_ON
QT_QPA_PLATFORM=xcb "$app" --api-base "$base" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)

rc=0
TUVEK_APP_PID="$app_pid" TUVEK_APP_LOG="$work/app.log" TUVEK_SHOTS="$work" TUVEK_SOURCE_DIR="$root" \
  /usr/bin/python3 "$driver" "$@" || rc=$?
if [ $rc -ne 0 ]; then
  echo "--- app log" >&2
  tail -n 60 "$work/app.log" >&2 || true
fi
exit $rc
