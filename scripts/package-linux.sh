#!/usr/bin/env bash
# Makes the Linux package from the build in build/ (or the folder given):
#   bash scripts/package-linux.sh [build folder]   →  dist/tuvek-jamb-ai_<version>_amd64.deb
# The package holds the program (/usr/bin/tuvek-jamb-ai, stripped), its desktop entry and its icon in the
# hicolor theme; no reference service. Its dependencies are found, not listed: dpkg-shlibdeps reads the
# libraries the program links (Qt 6, QCoro, QtKeychain and below), and the QML modules it loads at run
# time are the Debian packages owning the modules Qt's qmlimportscanner finds in its QML.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath -m "${1:-$root/build}")"

bash "$root/scripts/need-packages.sh" dpkg-dev file

if [ ! -f "$build/CMakeCache.txt" ]; then
  bash "$root/scripts/install.sh"
  (cd "$root" && cmake --preset default >/dev/null)
fi
cmake --build "$build" --target tuvek_jamb_app tuvek_linux_icons

# The QML modules the program imports, as the packages that hold them (each module by its qmldir file).
qml=$(qmake6 -query QT_INSTALL_QML 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/qml)
scanner=$(qmake6 -query QT_INSTALL_LIBEXECS 2>/dev/null || echo /usr/lib/qt6/libexec)/qmlimportscanner
qml_packages=$("$scanner" -rootPath "$root/shell" -rootPath "$root/features" -rootPath "$root/widgets" \
    -importPath "$qml" |
  python3 -c 'import json, sys; print("\n".join(sorted({e["path"] + "/qmldir" for e in json.load(sys.stdin) if e.get("path")})))' |
  xargs dpkg -S | sed 's/:.*//' | sort -u | paste -sd, | sed 's/,/, /g')
[ -n "$qml_packages" ] || { echo "package-linux: no QML module packages found" >&2; exit 1; }
echo "QML modules from: $qml_packages"

mkdir -p "$root/dist"
cpack --config "$build/CPackConfig.cmake" -D CPACK_DEBIAN_PACKAGE_DEPENDS="$qml_packages"
version=$(sed -n 's/^project(tuvek_jamb VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
deb="$root/dist/tuvek-jamb-ai_${version}_amd64.deb"
[ -f "$deb" ] || { echo "package-linux: $deb was not made" >&2; exit 1; }
dpkg-deb --field "$deb" Package Version Installed-Size Depends
ls -l "$deb"
