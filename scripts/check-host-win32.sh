#!/usr/bin/env bash
# Compiles the host program's Qt-free files for Windows with mingw-w64 and links a small Windows program
# over them (tests/host/win32/check_host_win32.cpp); runs it under wine when wine is installed (under
# xvfb-run when there is no display). The Qt part of the host (host/main.cpp) needs Qt for Windows and is
# built by the Windows build. Needs the Debian package mingw-w64 (and wine64 to run the program).
# Output: build-win32-check/check_host_win32.exe
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cxx="${TUVEK_MINGW_CXX:-x86_64-w64-mingw32-g++-posix}"
command -v "$cxx" >/dev/null || { echo "check-host-win32: $cxx not found (apt-get install mingw-w64)" >&2; exit 2; }
out="$here/build-win32-check"
mkdir -p "$out"

flags=(-std=c++20 -Wall -Wextra -Werror -O1 -I"$here/host" -DUNICODE -D_UNICODE -D_WIN32_WINNT=0x0A00)
sources=("$here"/host/rules/*.cpp "$here"/host/win/*.cpp "$here/tests/host/win32/check_host_win32.cpp")
objects=()
for s in "${sources[@]}"; do
  o="$out/$(basename "$s" .cpp).o"
  echo "compiling $(realpath --relative-to="$here" "$s")"
  "$cxx" "${flags[@]}" -c "$s" -o "$o"
  objects+=("$o")
done
# The program's icon (resource 101), made from the logo the way the Windows build makes it.
python3 "$here/tools/icon/make_icons.py" "$here/assets/logo.png" --ico "$out/tuvek-jamb-ai.ico"
sed -e "s|@TUVEK_ICON_FILE@|$out/tuvek-jamb-ai.ico|" -e 's|@TUVEK_VERSION_COMMAS@|1,0,0,0|' \
  -e 's|@PROJECT_VERSION@|1.0.0|' "$here/host/win/resources.rc.in" >"$out/resources.rc"
"${cxx%-g++*}-windres" "$out/resources.rc" -O coff -o "$out/resources.o"
objects+=("$out/resources.o")
"$cxx" -static -o "$out/check_host_win32.exe" "${objects[@]}" -ldwmapi -lshcore -lshell32 -lole32 -ladvapi32 -luser32
echo "linked build-win32-check/check_host_win32.exe"

# The Windows branch of host/main.cpp needs Qt for Windows to build. Until that is here, a syntax check
# with the Windows compiler over Debian's Qt headers catches slips in it (it proves nothing about linking).
qt=/usr/include/x86_64-linux-gnu/qt6
if [ -d "$qt/QtQuick" ]; then
  echo "syntax check of host/main.cpp (Windows branch, Linux Qt headers)"
  qtflags=(-Wno-attributes -isystem "$qt")
  for m in QtCore QtGui QtQuick QtQml QtQmlModels; do qtflags+=(-isystem "$qt/$m"); done
  "$cxx" "${flags[@]}" "${qtflags[@]}" -fsyntax-only -I"$here" "$here/host/main.cpp"
fi

wine=""
# Debian's wine64 package alone puts its loader in /usr/lib/wine.
for w in wine64 wine /usr/lib/wine/wine64; do command -v "$w" >/dev/null && { wine="$w"; break; }; done
if [ -z "$wine" ]; then
  echo "wine not installed: not run"
  exit 0
fi
export WINEPREFIX="${WINEPREFIX:-$out/wineprefix}" WINEDEBUG="${WINEDEBUG:--all}"
run() {
  if [ -n "${DISPLAY:-}" ]; then "$wine" "$@"; else xvfb-run -a -s "-screen 0 2560x1600x24" "$wine" "$@"; fi
}
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
run reg delete "$key" /v AppsUseLightTheme /f >/dev/null 2>&1 || true
status=0
echo "--- run 1: no AppsUseLightTheme value"
run "$out/check_host_win32.exe" --api-base "Ọ̀kà 📘" || status=1
run reg add "$key" /v AppsUseLightTheme /t REG_DWORD /d 0 /f >/dev/null
echo "--- run 2: AppsUseLightTheme = 0"
run "$out/check_host_win32.exe" || status=1
echo "--- run 3: the display at 144 dpi (150 %)"
run reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null
run "$out/check_host_win32.exe" --expect-dpi=144 || status=1
echo "--- run 4: 150 % on a 1920 x 1080 display whose taskbar takes 72 px (the work area 1920 x 1008)"
if command -v xprop >/dev/null; then
  # A window manager publishes the work area as the root window's _NET_WORKAREA (named in _NET_SUPPORTED);
  # wine reads it from there. -noreset keeps the properties once xprop, the first client, has gone.
  xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" bash -c \
    'xprop -root -f _NET_SUPPORTED 32a -set _NET_SUPPORTED _NET_WORKAREA &&
     xprop -root -f _NET_WORKAREA 32cccc -set _NET_WORKAREA "0, 0, 1920, 1008" && exec "$0" "$@"' \
    "$wine" "$out/check_host_win32.exe" --expect-dpi=144 --expect-work-area=1920x1008 || status=1
else
  echo "xprop (x11-utils) not installed: not run"
fi
run reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 || true
exit $status
