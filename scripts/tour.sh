#!/usr/bin/env bash
# Builds the app and takes the screenshot tour: one PNG per route in build/tour/ (offscreen, no network).
# --renderer software|hardware: the whole tour drawn with that renderer, pictures in build/tour-<renderer>/.
# The hardware renderer needs a platform with OpenGL for Qt Quick: X (xcb), on a private Xvfb (Mesa's
# OpenGL) when there is no display.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
renderer=""
if [ "${1:-}" = "--renderer" ]; then
  renderer="${2:?--renderer needs software or hardware}"
  shift 2
fi
bash "$root/scripts/build.sh"
out="$root/build/tour"
run=(bash "$root/scripts/in-test-session.sh" "$root/build/tests/shell/tst_tour" "$@")
if [ -n "$renderer" ]; then
  out="$root/build/tour-$renderer"
  export TUVEK_TOUR_RENDERER="$renderer" TUVEK_TOUR_DIR="$out"
  if [ "$renderer" = hardware ]; then
    export QT_QPA_PLATFORM=xcb
    [ -n "${DISPLAY:-}" ] || run=(xvfb-run -a -s "-screen 0 1600x1200x24" "${run[@]}")
  fi
fi
TUVEK_BINARY_DIR="$root/build" "${run[@]}"
echo "Pictures in $out/"
