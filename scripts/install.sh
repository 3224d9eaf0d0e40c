#!/usr/bin/env bash
# Installs everything the project needs on Debian 12 (run as root). Safe to run again.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

PACKAGES=(
  build-essential cmake ninja-build pkg-config git ca-certificates curl
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-httpserver-dev qt6-websockets-dev libqt6opengl6-dev libgl-dev libglx-dev libegl-dev libvulkan-dev libxkbcommon-dev libxcb1-dev libfontconfig-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtqml-workerscript
  qml6-module-qtquick-particles qml6-module-qtquick-shapes qml6-module-qttest qml6-module-qtqml
  qcoro-qt6-dev qtkeychain-qt6-dev libsecret-1-0 gnome-keyring dbus dbus-user-session
  xvfb xauth openssl
  # The desktop tests: the real program under Xvfb, read through a private accessibility bus, driven with
  # XTEST input (xdotool); imagemagick takes pictures of the screen when a step fails.
  qt6-qpa-plugins at-spi2-core python3-pyatspi gir1.2-atspi-2.0 python3-gi xdotool imagemagick
  fonts-material-design-icons-iconfont fonts-noto-color-emoji
  ccache lld python3
)
# Node.js and npm fetch the Poppins font; the machine image may already carry its own Node.js.
command -v npm >/dev/null 2>&1 || PACKAGES+=(nodejs npm)

# One dpkg query for the whole list (one per package took seconds on every run).
declare -A installed=()
while read -r want flag state name; do
  if [ "$want $flag $state" = "install ok installed" ]; then installed[$name]=1; fi
done < <(dpkg-query -W -f='${Status} ${Package}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Poppins comes from the npm registry; it lands in the build tree and is never committed.
fonts="$here/build/fonts"
if [ ! -f "$fonts/Poppins-Regular.ttf" ]; then
  tmp="$(mktemp -d)"
  (cd "$tmp" && npm pack --silent @expo-google-fonts/poppins >/dev/null && tar xzf ./*.tgz)
  mkdir -p "$fonts"
  find "$tmp/package" -name 'Poppins_*.ttf' | while read -r f; do
    b="$(basename "$f" .ttf)"            # e.g. Poppins_600SemiBold
    case "$b" in
      Poppins_400Regular) cp "$f" "$fonts/Poppins-Regular.ttf" ;;
      Poppins_500Medium) cp "$f" "$fonts/Poppins-Medium.ttf" ;;
      Poppins_600SemiBold) cp "$f" "$fonts/Poppins-SemiBold.ttf" ;;
      Poppins_700Bold) cp "$f" "$fonts/Poppins-Bold.ttf" ;;
      Poppins_800ExtraBold) cp "$f" "$fonts/Poppins-ExtraBold.ttf" ;;
    esac
  done
  rm -rf "$tmp"
fi
