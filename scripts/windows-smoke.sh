#!/usr/bin/env bash
# Proves the Windows package under wine and a virtual X display, against the Linux reference service:
#   bash scripts/windows-smoke.sh            (after scripts/build-windows.sh and scripts/build.sh)
# It installs dist/TUVEK-JAMB-AI-Setup.exe silently into a fresh wine prefix and checks that
#   1. the window appears and is not blank (screenshot: build/windows-smoke/first-window.png),
#   2. the program reaches /welcome, started from another working directory,
#   3. signing in with the seed candidate (keyboard only) reaches /home,
#   4. closing the window ends the process with 0,
#   5. a restart goes straight to /home (the sign-in kept in the Windows credential store),
#   6. at 144 dpi (150 %) the window is 1920 x 1080,
#   7. an argument with an unpaired UTF-16 surrogate starts the program normally.
# Each check prints "ok" or "FAIL"; the exit status is the number of failed checks.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
setup="$root/dist/TUVEK-JAMB-AI-Setup.exe"
service="$root/build/refservice/tuvek_refservice"
out="$root/build/windows-smoke"
[ -f "$setup" ] || { echo "no $setup: run scripts/build-windows.sh first" >&2; exit 2; }
[ -x "$service" ] || { echo "no $service: run scripts/build.sh first" >&2; exit 2; }

bash "$root/scripts/need-packages.sh" wine wine64 xvfb xdotool x11-utils x11-apps netpbm g++-mingw-w64-x86-64-posix

rm -rf "$out" && mkdir -p "$out"
work="$(mktemp -d /tmp/tuvek-windows-smoke.XXXXXX)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 2560x1600x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY="$display"
sleep 1

failures=0
expect() { # <what> <command...>: the check passes when the command succeeds
  local what=$1
  shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}

echo "preparing wine (Windows 10)"
wineboot -i >/dev/null 2>&1
wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion' /v CurrentVersion /d 10.0 /f >/dev/null 2>&1
wine winecfg /v win10 >/dev/null 2>&1 || true

echo "installing"
wine "$setup" /S
windows_folder() { winepath -u "$(wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r')"; }
program="$(windows_folder LOCALAPPDATA)/Programs/TUVEK JAMB AI/TUVEK-JAMB-AI.exe"
expect "silent install puts the program in the user's Programs folder" test -f "$program"
start_menu="$(windows_folder APPDATA)/Microsoft/Windows/Start Menu/Programs/TUVEK JAMB AI"
expect "Start menu shortcut" test -f "$start_menu/TUVEK JAMB AI.lnk"

fifo="$work/service.fifo"
mkfifo "$fifo"
"$service" --port 0 --data "$work/service-data" >"$fifo" 2>"$out/service.log" &
pids+=($!)
read -r base <"$fifo"

# Wine hands a Unix variable named QT_* to Windows programs only when it is spelt WINEQT_*. Wine's Direct3D
# cannot compile Qt's HLSL shaders (Windows compiles them with its own d3dcompiler), so Qt Quick draws
# through OpenGL here (Mesa's llvmpipe under Xvfb).
export WINEQT_LOGGING_RULES="tuvek.router.info=true;tuvek.host.info=true" WINEQT_FORCE_STDERR_LOGGING=1
export QSG_RHI_BACKEND=opengl
run_log=""
app_pid=""
start_program() { # <log name> [wine program and arguments...]
  run_log="$out/$1.log"
  shift
  (cd "$work" && exec wine "$@" >"$run_log" 2>&1) &
  app_pid=$!
}
wait_for() { # <seconds> <pattern in the run's log>
  local until=$((SECONDS + $1))
  while [ $SECONDS -lt $until ]; do
    grep -q "$2" "$run_log" 2>/dev/null && return 0
    sleep 0.5
  done
  return 1
}
window() { xdotool search --onlyvisible --name "TUVEK JAMB AI" 2>/dev/null | head -1; }
window_size() { xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
closed_rc=""
close_and_wait() { # closes the window the way a user does (Alt+F4); sets closed_rc to the exit code
  local w; w=$(window)
  if [ -n "$w" ]; then
    xdotool windowfocus "$w" >/dev/null 2>&1 || true
    sleep 0.5
    xdotool key alt+F4 || true
  fi
  closed_rc=0
  local until=$((SECONDS + 30))
  while kill -0 "$app_pid" 2>/dev/null && [ $SECONDS -lt $until ]; do sleep 0.5; done
  if kill -0 "$app_pid" 2>/dev/null; then closed_rc="still running after 30 s"; kill "$app_pid"; fi
  local status=0
  wait "$app_pid" || status=$?
  if [ "$closed_rc" = 0 ]; then closed_rc=$status; fi
}

echo "first start"
start_program first "$program" --api-base "$base"
expect "reaches /welcome (started from another folder)" wait_for 60 "route /welcome"
sleep 2
w=$(window)
expect "the window appears" test -n "$w"
if [ -n "$w" ]; then
  xwd -silent -id "$w" | xwdtopnm 2>/dev/null | pnmtopng >"$out/first-window.png" || true
  colours=$( (xwd -silent -id "$w" | xwdtopnm 2>/dev/null | ppmhist -noheader | wc -l) || echo 0)
  expect "the window is not blank ($colours colours, first-window.png)" test "$colours" -gt 20
  echo "window size at 96 dpi: $(window_size "$w")"
  xdotool windowfocus "$w" >/dev/null 2>&1 || true; sleep 0.5
  xdotool key Tab Tab Tab space
  expect "the keyboard reaches /login" wait_for 15 "route /login"
  sleep 1
  xdotool type --delay 40 08030000001
  xdotool key Tab
  xdotool type --delay 40 practice123
  xdotool key Return
  expect "signing in reaches /home" wait_for 30 "route /home"
  sleep 2
  xwd -silent -id "$w" | xwdtopnm 2>/dev/null | pnmtopng >"$out/home.png" || true
fi
close_and_wait
expect "closing the window ends the process with 0 (got $closed_rc)" test "$closed_rc" = 0

echo "restart"
start_program restart "$program" --api-base "$base"
expect "a restart goes straight to /home (sign-in kept)" wait_for 60 "route /home"
close_and_wait
expect "closing again ends with 0 (got $closed_rc)" test "$closed_rc" = 0

echo "150 % display"
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
start_program dpi "$program" --api-base "$base"
wait_for 60 "route /" || true
wait_for 30 "window .* dpi" || true
sleep 2
w=$(window)
placement=$(grep -o "window [0-9]*x[0-9]* at .* dpi" "$run_log" | tail -1)
echo "as Windows reports it: ${placement:-none}; the client area on the X display: $( [ -n "$w" ] && window_size "$w")"
expect "at 144 dpi the window is 1920 x 1080 (got ${placement:-none})" grep -q "window 1920x1080 at .*, 144 dpi" <<<"$placement"
if [ -n "$w" ]; then xwd -silent -id "$w" | xwdtopnm 2>/dev/null | pnmtopng >"$out/window-150.png"; fi
close_and_wait
wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 || true

echo "an argument that is not valid UTF-16"
x86_64-w64-mingw32-g++-posix -std=c++20 -municode -static -O1 -o "$work/console_launcher.exe" \
  "$root/tests/host/win32/console_launcher.cpp"
start_program bad-argument "$work/console_launcher.exe" --bad-argument "$(winepath -w "$program")" \
  --api-base "$base"
expect "starts normally with an unpaired surrogate in its arguments" wait_for 60 "route /"
close_and_wait
expect "and ends with 0 (got $closed_rc)" test "$closed_rc" = 0

echo "$failures failed; logs and screenshots in ${out#"$root"/}"
exit "$failures"
