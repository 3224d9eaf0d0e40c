#!/usr/bin/env bash
# Proves the Windows package under wine and a virtual X display, against the Linux reference service:
#   bash scripts/windows-smoke.sh            (after scripts/build-windows.sh and scripts/build.sh)
# The display is a 1920 x 1080 laptop screen whose taskbar takes 48 px at 100 % and 72 px at 150 % (the
# work area, as a window manager publishes it). The service speaks HTTPS with a certificate made for the
# run; its authority is added to the wine user's trusted roots, as a user would install it. It checks that
#   1. the silent install puts the program, its plug-ins (image formats too) and the shortcut in place, and
#      the program's icon is resource 101 at 16 to 256 px,
#   2. a service whose certificate nobody trusts is refused with the network error, quickly, and the
#      program carries on (no hang, no crash) and ends with 0,
#   3. the program reaches /welcome started from another folder, its window appears, is not blank, carries
#      the icon and lies inside the work area (1280 x 720 at (10, 10)),
#   4. the guest demo's first question shows its JPEG and its GIF picture (fetched over HTTPS),
#   5. closing the window ends the process with 0,
#   6. the seed candidate signs in over HTTPS with the keyboard alone and reaches /home,
#   7. installing or uninstalling while the program runs stops (exit code 2) and replaces nothing,
#   8. installing again over it keeps the sign-in: a restart goes straight to /home,
#   9. at 150 % the window is as large as the work area and inside it (not 1920 x 1080 under the taskbar),
#  10. an argument with an unpaired UTF-16 surrogate starts the program normally,
#  11. uninstalling keeps the sign-in and the data unless asked; asked, it removes both,
#  12. (first of all) while the password is in its field, UI Automation (what a screen reader reads) sees a
#      password field showing dots, not the password (skipped where wine's UI Automation does not answer).
# Each check prints "ok" or "FAIL"; the exit status is the number of failed checks. Times are printed per
# check and in all.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
setup="$root/dist/TUVEK-JAMB-AI-Setup.exe"
service="$root/build/refservice/tuvek_refservice"
out="$root/build/windows-smoke"
[ -f "$setup" ] || { echo "no $setup: run scripts/build-windows.sh first" >&2; exit 2; }
[ -x "$service" ] || { echo "no $service: run scripts/build.sh first" >&2; exit 2; }

bash "$root/scripts/need-packages.sh" wine wine64 xvfb xdotool x11-utils x11-apps netpbm openssl \
  g++-mingw-w64-x86-64-posix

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
# -noreset: the root window's properties (the work area) stay while no client is connected.
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
work_area() { # <width> <height>: what a window manager with a taskbar at the bottom publishes
  xprop -root -f _NET_SUPPORTED 32a -set _NET_SUPPORTED _NET_WORKAREA
  xprop -root -f _NET_WORKAREA 32cccc -set _NET_WORKAREA "0, 0, $1, $2"
}
work_area 1920 1032

started=$SECONDS
failures=0
expect() { # <what> <command...>: the check passes when the command succeeds; prints its time
  local what=$1 began=$SECONDS
  shift
  if "$@"; then echo "ok   $what ($((SECONDS - began)) s)"; else echo "FAIL $what ($((SECONDS - began)) s)"; failures=$((failures + 1)); fi
}

echo "preparing wine (Windows 10)"
wineboot -i >/dev/null 2>&1
wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion' /v CurrentVersion /d 10.0 /f >/dev/null 2>&1
wine winecfg /v win10 >/dev/null 2>&1 || true

echo "helpers"
mingw=x86_64-w64-mingw32-g++-posix
$mingw -std=c++20 -municode -static -O1 -o "$work/console_launcher.exe" "$root/tests/host/win32/console_launcher.cpp"
$mingw -std=c++20 -municode -static -O1 -I "${TUVEK_WINDOWS_CACHE:-$HOME/.cache/tuvek-windows}/mingw-uia/include" \
  -o "$work/uia_probe.exe" "$root/tests/host/win32/uia_probe.cpp" -lole32 -loleaut32
$mingw -std=c++20 -municode -static -O1 -o "$work/package_probe.exe" "$root/tests/host/win32/package_probe.cpp" \
  -ladvapi32 -lgdi32 -luser32 -lcrypt32
probe() { wine "$work/package_probe.exe" "$@" 2>/dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }

echo "installing"
windows_folder() { winepath -u "$(wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r')"; }
folder="$(windows_folder LOCALAPPDATA)/Programs/TUVEK JAMB AI"
program="$folder/TUVEK-JAMB-AI.exe"
roaming_data="$(windows_folder APPDATA)/TUVEK/TUVEK JAMB AI"
local_data="$(windows_folder LOCALAPPDATA)/TUVEK/TUVEK JAMB AI"
install() { wine "$setup" /S; }
install_rc=0
install || install_rc=$?
expect "silent install puts the program in the user's Programs folder (exit code $install_rc)" \
  test "$install_rc" = 0 -a -f "$program"
start_menu="$(windows_folder APPDATA)/Microsoft/Windows/Start Menu/Programs/TUVEK JAMB AI"
expect "Start menu shortcut" test -f "$start_menu/TUVEK JAMB AI.lnk"
expect "the plug-ins: Windows platform, Schannel TLS, JPEG, GIF and ICO images" \
  test -f "$folder/platforms/qwindows.dll" -a -f "$folder/tls/qschannelbackend.dll" \
  -a -f "$folder/imageformats/qjpeg.dll" -a -f "$folder/imageformats/qgif.dll" -a -f "$folder/imageformats/qico.dll"
icon_check() { probe icon "$(winepath -w "$program")" >"$out/icon.txt"; }
expect "the program's first icon is resource 101, at 16, 32, 48 and 256 px" icon_check

echo "certificates"
bash "$root/scripts/make-test-certificates.sh" "$work/certs"
trust() { probe trust-certificate "$(winepath -w "$work/certs/ca.pem")" >/dev/null; }
expect "the run's certificate authority is in the wine user's trusted roots" trust

start_service() { # <name> <certificate> <key>: sets base to the service's address
  local fifo="$work/$1.fifo"
  mkfifo "$fifo"
  "$service" --port 0 --data "$work/$1-data" --tls-cert "$2" --tls-key "$3" >"$fifo" 2>"$out/$1.log" &
  pids+=($!)
  read -r base <"$fifo"
}
start_service service "$work/certs/server.pem" "$work/certs/server.key"
trusted_base=$base
start_service untrusted-service "$work/certs/untrusted.pem" "$work/certs/untrusted.key"
untrusted_base=$base
echo "service at $trusted_base; one with a self-signed certificate at $untrusted_base"

# Wine hands a Unix variable named QT_* to Windows programs only when it is spelt WINEQT_*. Wine's Direct3D
# cannot compile Qt's HLSL shaders (Windows compiles them with its own d3dcompiler), so Qt Quick draws
# through OpenGL here (Mesa's llvmpipe under Xvfb).
export WINEQT_LOGGING_RULES="tuvek.router.info=true;tuvek.host.info=true;tuvek.http.debug=true" WINEQT_FORCE_STDERR_LOGGING=1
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
last_route() { grep -o "route /[a-z/]*" "$run_log" | tail -1; }
window() { xdotool search --onlyvisible --name "TUVEK JAMB AI" 2>/dev/null | head -1; }
window_size() { xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
screenshot() { xwd -silent -id "$1" | xwdtopnm 2>/dev/null | pnmtopng >"$out/$2" || true; }
focus() { xdotool windowfocus "$1" >/dev/null 2>&1 || true; sleep 0.5; }
closed_rc=""
close_and_wait() { # closes the window the way a user does (Alt+F4); sets closed_rc to the exit code
  local w; w=$(window)
  if [ -n "$w" ]; then
    focus "$w"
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
# The window's placement as the host logs it: "window WxH at (X, Y), D dpi, work area WxH at (X, Y)".
placement_inside() { # <expected window WxH at (X, Y)>
  local line; line=$(grep -o "window [0-9]*x[0-9]* at .* dpi, work area .*" "$run_log" | tail -1)
  echo "placement: ${line:-none}"
  python3 - "$line" "$1" <<'EOF'
import re, sys
m = re.match(r"window (\d+)x(\d+) at \((-?\d+), (-?\d+)\), (\d+) dpi, work area (\d+)x(\d+) at \((-?\d+), (-?\d+)\)", sys.argv[1])
if not m:
    sys.exit(1)
w, h, x, y, dpi, aw, ah, ax, ay = map(int, m.groups())
inside = ax <= x and ay <= y and x + w <= ax + aw and y + h <= ay + ah
sys.exit(0 if inside and f"{w}x{h} at ({x}, {y})" == sys.argv[2] else 1)
EOF
}
password=practice123
type_sign_in() { # from /welcome: the "Log in" button, then the seed candidate's phone and password
  xdotool key Tab Tab Tab space
  wait_for 15 "route /login" || return 1
  sleep 1
  xdotool type --delay 40 08030000001
  xdotool key Tab
  xdotool type --delay 40 "$password"
}
login() { type_sign_in && xdotool key Return; }
# Pixels of the screenshot within `tolerance` of a colour: <png> <r> <g> <b> <tolerance>
colour_pixels() {
  pngtopnm "$1" | ppmhist -noheader | awk -v r="$2" -v g="$3" -v b="$4" -v t="$5" '
    function d(a, b) { return a > b ? a - b : b - a }
    d($1, r) <= t && d($2, g) <= t && d($3, b) <= t { n += $5 } END { print n + 0 }'
}

echo "what a screen reader reads of the password field"
# Through UI Automation, while the password is in its field: a password field whose value is the dots
# shown, never the password typed. Wine 8.0 reaches the program's UI Automation provider but does not
# carry calls to it across processes (the first navigation never returns): there the probe is cut off
# after 30 s and the check says so instead of failing; on Windows it runs as is (see the README).
start_program screen-reader "$program" --api-base "$trusted_base"
wait_for 60 "route /welcome" || true
sleep 2
w=$(window)
if [ -n "$w" ] && focus "$w" && type_sign_in; then
  sleep 1
  uia_rc=0
  timeout 30 wine "$work/uia_probe.exe" fields "TUVEK JAMB AI" 2>/dev/null | tr -d '\r' >"$out/uia-fields.txt" ||
    uia_rc=${PIPESTATUS[0]}
  sed 's/^/  /' "$out/uia-fields.txt"
  if [ "$uia_rc" = 124 ]; then
    echo "SKIP the password field through UI Automation: wine's UI Automation did not answer in 30 s"
  else
    masked() {
      grep -q '^edit "Password" password=yes focused=yes value="•••••••••••"$' "$out/uia-fields.txt" &&
        ! grep -q "$password" "$out/uia-fields.txt"
    }
    expect "through UI Automation the password field is a password field showing dots, not the password" masked
  fi
else
  expect "the sign-in page opens for the screen-reader check" false
fi
close_and_wait

echo "a service whose certificate nobody trusts"
start_program untrusted "$program" --api-base "$untrusted_base"
wait_for 60 "route /welcome" || true
w=$(window)
if [ -n "$w" ]; then focus "$w"; login || true; fi
refused() { wait_for 30 "/app/v1/auth/login failed after [0-9]* ms: Connection error (6)"; }
expect "signing in is refused with the network error (SSL handshake)" refused
grep -o "/app/v1/auth/login failed after [0-9]* ms: .*" "$run_log" | head -1 | cut -c1-160 || true
sleep 2
expect "the program carries on at $(last_route) and is still running" kill -0 "$app_pid"
[ -n "$w" ] && screenshot "$w" untrusted-login.png
close_and_wait
expect "and ends with 0 (got $closed_rc)" test "$closed_rc" = 0

echo "first start over HTTPS"
start_program first "$program" --api-base "$trusted_base"
expect "reaches /welcome (started from another folder)" wait_for 60 "route /welcome"
expect "the version check answered over HTTPS" wait_for 30 "GET /app/v1/version -> 200"
sleep 2
w=$(window)
expect "the window appears" test -n "$w"
if [ -n "$w" ]; then
  screenshot "$w" first-window.png
  colours=$( (xwd -silent -id "$w" | xwdtopnm 2>/dev/null | ppmhist -noheader | wc -l) || echo 0)
  expect "the window is not blank ($colours colours, first-window.png)" test "$colours" -gt 20
  has_icon() { xprop -id "$w" -notype -f _NET_WM_ICON 32c _NET_WM_ICON | grep -qE "= [1-9][0-9]*, [1-9]"; }
  expect "the window carries the program's icon" has_icon
  expect "at 100 % the window is 1280 x 720 at (10, 10), inside the work area" placement_inside "1280x720 at (10, 10)"

  focus "$w"
  # The guest demo: "Try a Free Demo", then its first mode; the first question has the two pictures.
  xdotool key Tab space
  sleep 3
  xdotool key Tab space
  if wait_for 60 "route /practice"; then
    sleep 8
    screenshot "$w" demo-question.png
    jpeg=$(colour_pixels "$out/demo-question.png" 106 44 145 12)
    gif=$(colour_pixels "$out/demo-question.png" 242 107 29 6)
    expect "the question's JPEG picture is drawn ($jpeg pixels of its sky, demo-question.png)" test "$jpeg" -gt 2000
    expect "the question's GIF picture is drawn ($gif pixels of its sign)" test "$gif" -gt 2000
  else
    expect "the guest demo opens" false
  fi
fi
close_and_wait
expect "closing the window ends the process with 0 (got $closed_rc)" test "$closed_rc" = 0

echo "signing in over HTTPS"
start_program sign-in "$program" --api-base "$trusted_base"
wait_for 60 "route /welcome" || true
sleep 2
w=$(window)
if [ -n "$w" ]; then
  focus "$w"
  login || true
  expect "signing in over HTTPS reaches /home" wait_for 30 "route /home"
  sleep 2
  screenshot "$w" home.png

  echo "installing and uninstalling while the program runs"
  before=$(stat -c %Y "$program")
  setup_rc=0
  wine "$setup" /S || setup_rc=$?
  expect "the installer stops with 2 (got $setup_rc) and replaces nothing" \
    test "$setup_rc" = 2 -a "$(stat -c %Y "$program")" = "$before"
  uninstall_rc=0
  # "_?=<folder>" runs the uninstaller in place, so its exit code is its own (it does not remove itself
  # then). It must come last and unquoted, which wine's own command line would not keep with the spaces
  # in the folder: a batch file passes it as written.
  printf '@"%s\\Uninstall.exe" /S _?=%s\r\n@exit /b %%errorlevel%%\r\n' \
    "$(winepath -w "$folder")" "$(winepath -w "$folder")" >"$work/uninstall-in-place.bat"
  (cd "$work" && wine cmd /c uninstall-in-place.bat) || uninstall_rc=$?
  expect "the uninstaller stops with 2 (got $uninstall_rc) and removes nothing" \
    test "$uninstall_rc" = 2 -a -f "$program"
  expect "the program is still running" kill -0 "$app_pid"
fi
close_and_wait
expect "closing it ends with 0 (got $closed_rc)" test "$closed_rc" = 0

echo "installing again over it"
install_rc=0
install || install_rc=$?
expect "the installer replaces the program (got $install_rc)" test "$install_rc" = 0
start_program upgraded "$program" --api-base "$trusted_base"
expect "the sign-in is kept: a restart goes straight to /home" wait_for 60 "route /home"
close_and_wait
expect "closing again ends with 0 (got $closed_rc)" test "$closed_rc" = 0

echo "150 % display"
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
work_area 1920 1008
# Wine reads the work area when it starts: it is restarted to see the taskbar grown with the scale.
wineserver -k && wineserver -w
start_program dpi "$program" --api-base "$trusted_base"
wait_for 60 "route /" || true
wait_for 30 "window .* dpi" || true
sleep 2
w=$(window)
echo "the client area on the X display: $( [ -n "$w" ] && window_size "$w")"
expect "at 144 dpi the window fills the work area: 1920 x 1008 at (0, 0), not 1920 x 1080 under the taskbar" \
  placement_inside "1920x1008 at (0, 0)"
[ -n "$w" ] && screenshot "$w" window-150.png
close_and_wait
wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 || true
work_area 1920 1032
wineserver -k && wineserver -w

echo "an argument that is not valid UTF-16"
start_program bad-argument "$work/console_launcher.exe" --bad-argument "$(winepath -w "$program")" \
  --api-base "$trusted_base"
expect "starts normally with an unpaired surrogate in its arguments" wait_for 60 "route /"
close_and_wait
expect "and ends with 0 (got $closed_rc)" test "$closed_rc" = 0

echo "uninstalling"
gone() { # waits for the uninstaller (it runs from a copy of itself) to remove the program's folder
  local until=$((SECONDS + 60))
  while [ -e "$folder" ] && [ $SECONDS -lt $until ]; do sleep 0.5; done
  [ ! -e "$folder" ]
}
sign_ins_stored() { ! probe sign-ins >"$out/sign-ins.txt"; }
no_sign_ins() { probe sign-ins >"$out/sign-ins-after.txt"; }
wine "$folder/Uninstall.exe" /S || true
expect "uninstalling removes the program" gone
expect "by default the sign-in stays in the Credential Manager" sign_ins_stored
expect "and the app's data stays" test -f "$roaming_data/preferences.json"
install
wine "$folder/Uninstall.exe" /S /RemoveSignIns /RemoveData || true
expect "uninstalling with both options removes the program" gone
expect "the saved sign-ins are gone" no_sign_ins
expect "the app's data is gone" test ! -e "$roaming_data" -a ! -e "$local_data"

echo "$failures failed in $((SECONDS - started)) s; logs and screenshots in ${out#"$root"/}"
exit "$failures"
