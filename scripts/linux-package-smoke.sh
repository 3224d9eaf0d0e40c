#!/usr/bin/env bash
# Proves the Linux package on this machine (Debian 12, as root), against the local reference service:
#   bash scripts/linux-package-smoke.sh [build folder]      (CTest runs it as linux_package_smoke, label host)
# It makes the package (scripts/package-linux.sh), installs it with apt, and checks that
#   1. apt installs it with the dependencies it declares, and the program, menu entry and icons are in place,
#   2. the menu entry's command starts the installed program under Xvfb and it reaches /welcome,
#   3. the window carries the icon and the menu entry's window class,
#   4. the seed candidate signs in with the keyboard alone and reaches /home,
#   5. apt removes the package and no file of it is left.
# Each check prints "ok" or "FAIL" with its time; the exit status is the number of failed checks (77: not
# run, for want of root).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath -m "${1:-$root/build}")"
service="$build/refservice/tuvek_refservice"
out="$build/linux-package-smoke"
package=tuvek-jamb-ai
entry=/usr/share/applications/$package.desktop

if [ "$(id -u)" != 0 ]; then echo "linux-package-smoke: installing a package needs root; not run"; exit 77; fi
[ -x "$service" ] || { echo "no $service: run scripts/build.sh first" >&2; exit 2; }

# The sign-in is kept in the Secret Service: the program gets a private, unlocked keyring (and D-Bus
# session) of this run's own, also inside a test session, whose keyring other tests use side by side.
if [ -z "${TUVEK_PACKAGE_SMOKE_KEYRING:-}" ]; then
  exec env -u TUVEK_IN_KEYRING_SESSION -u DBUS_SESSION_BUS_ADDRESS TUVEK_PACKAGE_SMOKE_KEYRING=1 \
    bash "$root/scripts/with-keyring.sh" bash "${BASH_SOURCE[0]}" "$@"
fi

bash "$root/scripts/need-packages.sh" xvfb xdotool x11-utils

# The package is installed system-wide: one run at a time on this machine.
exec 9>/tmp/tuvek-linux-package-smoke.lock
flock 9

rm -rf "$out" && mkdir -p "$out"
work="$(mktemp -d /tmp/tuvek-linux-package-smoke.XXXXXX)"
pids=()
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "installed"; then
    apt-get -o DPkg::Lock::Timeout=600 purge -y -qq "$package" >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"; }
failures=0
expect() { # <what> <command...>: the check passes when the command succeeds; prints its time
  local what=$1 began=$SECONDS
  shift
  if "$@"; then echo "ok   $what ($((SECONDS - began)) s)"; else echo "FAIL $what ($((SECONDS - began)) s)"; failures=$((failures + 1)); fi
}
started=$SECONDS

echo "making the package"
bash "$root/scripts/package-linux.sh" "$build" >"$out/package.log" 2>&1 || { cat "$out/package.log"; exit 1; }
version=$(sed -n 's/^project(tuvek_jamb VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
deb="$root/dist/${package}_${version}_amd64.deb"
echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB, installed $(dpkg-deb --field "$deb" Installed-Size) KiB ($((SECONDS - started)) s)"
echo "depends: $(dpkg-deb --field "$deb" Depends)"

# A package left by an interrupted run goes first.
dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q installed && apt_get purge -y -qq "$package" >/dev/null

install_package() {
  apt_get install -y -qq --no-install-recommends "$deb" >"$out/install.log" 2>&1 &&
    dpkg-query -W -f='${Status}' "$package" | grep -q "install ok installed"
}
expect "apt installs the package" install_package
dpkg -L "$package" >"$out/files.txt" 2>/dev/null || true
expect "the program is /usr/bin/$package" test -x "/usr/bin/$package"
expect "the menu entry and the icon in the hicolor theme are installed" \
  test -f "$entry" -a -f "/usr/share/icons/hicolor/256x256/apps/$package.png" \
  -a -f "/usr/share/icons/hicolor/48x48/apps/$package.png"
expect "no reference service in the package" bash -c "! grep -q refservice '$out/files.txt'"
no_missing_libraries() { ! ldd "/usr/bin/$package" | grep -q "not found"; }
expect "every library the program links is installed" no_missing_libraries

fifo="$work/service.fifo"
mkfifo "$fifo"
"$service" --port 0 --data "$work/service-data" >"$fifo" 2>"$out/service.log" &
pids+=($!)
read -r base <"$fifo"

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# The menu entry's command, its field codes dropped, then the reference service's address.
command_line=$(sed -n 's/^Exec=//p' "$entry" | head -1 | sed -E 's/ ?%[fFuUdDnNickvm]//g')
echo "menu entry's command: $command_line"
run_log="$out/program.log"
home="$work/home"
mkdir -p "$home"
# shellcheck disable=SC2086
(cd "$home" && exec env HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
  XDG_CACHE_HOME="$home/.cache" QT_QPA_PLATFORM=xcb QT_LOGGING_RULES="tuvek.router.info=true" \
  QT_FORCE_STDERR_LOGGING=1 $command_line --api-base "$base" >"$run_log" 2>&1) &
app_pid=$!
wait_for() { # <seconds> <pattern in the program's log>
  local until=$((SECONDS + $1))
  while [ $SECONDS -lt $until ]; do
    grep -q "$2" "$run_log" 2>/dev/null && return 0
    kill -0 "$app_pid" 2>/dev/null || return 1
    sleep 0.3
  done
  return 1
}
expect "the menu entry's command starts the program and it reaches /welcome" wait_for 60 "route /welcome"
window=""
for _ in $(seq 1 40); do
  window=$(xdotool search --onlyvisible --name "TUVEK JAMB AI" 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.5
done
expect "the window appears" test -n "$window"
if [ -n "$window" ]; then
  # _NET_WM_ICON: width, height, then the pixels, for each size; the first size is enough to know.
  has_icon() { xprop -id "$window" -notype -f _NET_WM_ICON 32c _NET_WM_ICON | grep -qE "= [1-9][0-9]*, [1-9]"; }
  expect "the window carries the icon" has_icon
  class=$(sed -n 's/^StartupWMClass=//p' "$entry")
  expect "its window class is the menu entry's ($class)" bash -c "xprop -id $window WM_CLASS | grep -q '\"$class\"'"
  sleep 1
  xdotool windowfocus "$window" 2>/dev/null || true
  sleep 0.5
  xdotool key Tab Tab Tab space
  expect "the keyboard reaches /login" wait_for 15 "route /login"
  sleep 1
  xdotool type --delay 30 08030000001
  xdotool key Tab
  xdotool type --delay 30 practice123
  xdotool key Return
  expect "signing in reaches /home" wait_for 30 "route /home"
fi
errors=$(grep -cE "TypeError|ReferenceError" "$run_log" || true)
expect "no QML TypeError or ReferenceError in the program's log ($errors)" test "$errors" = 0
loops=$(grep -c "Binding loop" "$run_log" || true)
[ "$loops" = 0 ] || echo "note: $loops binding loop(s) in the program's log (program.log)"
kill "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
app_pid=""

remove_package() { apt_get purge -y -qq "$package" >"$out/remove.log" 2>&1; }
expect "apt removes the package" remove_package
expect "the package is gone" bash -c "! dpkg-query -W -f='\${Status}' $package 2>/dev/null | grep -q installed"
left_over() {
  local left=0 f
  while read -r f; do
    [ -f "$f" ] || [ -L "$f" ] || continue
    echo "left behind: $f"
    left=1
  done <"$out/files.txt"
  return $left
}
expect "no file of the package is left" left_over

echo "$failures failed in $((SECONDS - started)) s; logs in ${out#"$root"/}"
exit "$failures"
