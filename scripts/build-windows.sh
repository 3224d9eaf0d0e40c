#!/usr/bin/env bash
# Cross-builds the program for 64-bit Windows on Debian 12 and gathers it into dist/windows/.
#
#   bash scripts/build-windows.sh            # everything; each finished step is skipped on the next run
#   bash scripts/build-windows.sh qt         # stop once Qt, QCoro and QtKeychain are in the cache
#
# Qt for Windows is not packaged by Debian, so it is built here once from Debian's source packages
# (trixie's Qt 6.8.2; bookworm's Qt sources are incomplete on the mirror) with mingw-w64's posix-threads
# compilers, and kept in a cache outside the tree ($TUVEK_WINDOWS_CACHE, default ~/.cache/tuvek-windows).
# Every step leaves a stamp when it has finished, so a run cut short resumes where it stopped.
# The host tools of the same Qt version (moc, rcc, qmlcachegen, ...) are built natively first; the shader
# compiler is Debian's own (trixie's shader tools sources are not on the mirror), behind a small adapter.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cache="${TUVEK_WINDOWS_CACHE:-$HOME/.cache/tuvek-windows}"
jobs="${TUVEK_JOBS:-$(nproc)}"
until_step="${1:-all}"
qt_version=6.8.2
triple=x86_64-w64-mingw32
host="$cache/host"        # native Qt tools of $qt_version
win="$cache/win"          # Qt and the libraries for Windows
src="$cache/src"
work="$cache/work"
mkdir -p "$cache/stamps" "$src" "$work"

log() { printf '\n== %s  %s\n' "$(date +%H:%M:%S)" "$*"; }
done_already() { [ -e "$cache/stamps/$1" ]; }
mark_done() { touch "$cache/stamps/$1"; }
started=$(date +%s)

# --- packages -------------------------------------------------------------------------------------
need=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools
      cmake ninja-build ccache xz-utils dpkg-dev nsis qt6-shader-baker qt6-shadertools-dev
      python3 g++ make pkg-config zlib1g-dev libzstd-dev libdouble-conversion-dev libpcre2-dev libb2-dev)
bash "$root/scripts/need-packages.sh" "${need[@]}"
export CCACHE_DIR="${CCACHE_DIR:-$cache/ccache}" CCACHE_NOHASHDIR=1

# --- sources: apt checks each file against the suite's signed index -----------------------------------
apt_options() {
  local apt="$cache/apt"
  echo -o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null \
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o APT::Sandbox::User=root
}

fetch_sources() {
  done_already sources && return
  log "fetching source packages"
  local apt="$cache/apt"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
  printf '%s\n' "deb-src http://deb.debian.org/debian trixie main" \
    "deb-src http://deb.debian.org/debian bookworm main" >"$apt/sources.list"
  # shellcheck disable=SC2046
  apt-get $(apt_options) update -qq
  # Only the upstream tarballs: the mirror lacks some of Debian's packaging files, and they are not needed.
  # Debian's own shader tools (6.4.2, bookworm) give the macros the shader compiler adapter reuses.
  # shellcheck disable=SC2046
  (cd "$src" && apt-get $(apt_options) source --download-only --tar-only -qq qt6-base=6.8.2+dfsg-9+deb13u2 \
      qt6-declarative=6.8.2+dfsg-7 qcoro=0.12.0-1+deb13u1 qtkeychain=0.15.0-1 qt6-shadertools=6.4.2-1)
  mark_done sources
}

# Qt $qt_version's Windows UI Automation (screen readers) needs interfaces that Debian 12's mingw-w64 headers
# (version 10) lack or declare in a way C++ rejects; version 12's UI Automation headers have them. Only those
# headers are taken, and only Qt's Windows platform plugins see them.
mingw_uia_headers() {
  done_already mingw-uia-headers && return
  log "UI Automation headers of mingw-w64 12"
  # shellcheck disable=SC2046
  [ -f "$src/mingw-w64_12.0.0.orig.tar.bz2" ] ||
    (cd "$src" && apt-get $(apt_options) source --download-only --tar-only -qq mingw-w64=12.0.0-5)
  local dir="$cache/mingw-uia"
  rm -rf "$dir" && mkdir -p "$dir/include"
  tar -xjf "$src/mingw-w64_12.0.0.orig.tar.bz2" -C "$dir/include" --strip-components=3 \
    --wildcards '*/mingw-w64-headers/include/uiautomation*.h'
  printf 'cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL include "%s")\n' \
    "$dir/targets.cmake" >"$dir/plugins.cmake"
  printf '%s\n' 'foreach(target QWindowsIntegrationPlugin QWindowsDirect2DIntegrationPlugin)' \
    '  if(TARGET ${target})' \
    "    target_include_directories(\${target} SYSTEM BEFORE PRIVATE \"$dir/include\")" \
    '  endif()' 'endforeach()' >"$dir/targets.cmake"
  mark_done mingw-uia-headers
}

unpack() { # <tarball glob> <folder>
  local dir="$work/$2"
  if [ ! -e "$dir/.unpacked" ]; then
    rm -rf "$dir" && mkdir -p "$dir"
    tar -xf $src/$1 -C "$dir" --strip-components=1
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

cmake_build_install() { # <stamp> <build dir>
  cmake --build "$2" --parallel "$jobs"
  cmake --install "$2" >/dev/null
  mark_done "$1"
}

# --- native host tools of the same Qt version ---------------------------------------------------------
host_qtbase() {
  done_already host-qtbase && return
  log "host Qt base $qt_version (tools only, no GUI)"
  local s; s=$(unpack 'qt6-base_6.8.2+dfsg.orig.tar.xz' qtbase)
  cmake -S "$s" -B "$work/host-qtbase" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$host" \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DBUILD_WITH_PCH=OFF \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DFEATURE_gui=OFF -DFEATURE_widgets=OFF -DFEATURE_dbus=OFF \
    -DFEATURE_sql=OFF -DFEATURE_androiddeployqt=OFF -DFEATURE_openssl=OFF -DFEATURE_glib=OFF \
    -DFEATURE_icu=OFF -DFEATURE_system_pcre2=ON >/dev/null
  cmake_build_install host-qtbase "$work/host-qtbase"
}

host_qtdeclarative() {
  done_already host-qtdeclarative && return
  log "host Qt QML tools $qt_version"
  local s; s=$(unpack 'qt6-declarative_6.8.2+dfsg.orig.tar.xz' qtdeclarative)
  cmake -S "$s" -B "$work/host-qtdeclarative" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$host" -DCMAKE_INSTALL_PREFIX="$host" \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DBUILD_WITH_PCH=OFF \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DFEATURE_qml_debug=OFF >/dev/null
  cmake_build_install host-qtdeclarative "$work/host-qtdeclarative"
}

# The shader compiler: Debian's qsb behind the package name and version the Qt $qt_version build asks for.
# It has no multiview (VR) option, which this program never uses: those variants compile as single-view.
host_shader_tools() {
  done_already host-shadertools-3 && return
  log "shader compiler adapter"
  local st; st=$(unpack 'qt6-shadertools_6.4.2.orig.tar.xz' qtshadertools)
  local dir="$host/lib/cmake/Qt6ShaderToolsTools"
  mkdir -p "$dir" "$host/libexec"
  cat >"$host/libexec/qsb" <<'EOF'
#!/bin/sh
# Drops the options Debian's older qsb does not know (multiview), then runs it.
args=""
skip=0
for a in "$@"; do
  if [ "$skip" = 1 ]; then skip=0; continue; fi
  case "$a" in --view-count) skip=1; continue ;; --view-count=*) continue ;; esac
  args="$args '$(printf %s "$a" | sed "s/'/'\\\\''/g")'"
done
eval "exec /usr/lib/qt6/bin/qsb $args"
EOF
  chmod +x "$host/libexec/qsb"
  # Debian's macros, taught the two keywords the $qt_version build passes: MULTIVIEW (ignored) and
  # ZORDER_LOC (the batching input's location, which this qsb takes as --zorder-loc).
  sed -e 's/"BATCHABLE;PRECOMPILE;/"MULTIVIEW;BATCHABLE;PRECOMPILE;/' \
    -e 's/"PREFIX;BASE;GLSL;HLSL;MSL;OUTPUT_TARGETS"/"PREFIX;BASE;GLSL;HLSL;MSL;OUTPUT_TARGETS;ZORDER_LOC"/' \
    -e '/list(APPEND qsb_args "-b")/a\            if (arg_ZORDER_LOC)\n                list(APPEND qsb_args "--zorder-loc" "${arg_ZORDER_LOC}")\n            endif()' \
    "$st/tools/qsb/Qt6ShaderToolsMacros.cmake" >"$dir/Qt6ShaderToolsMacros.cmake"
  cat >"$dir/Qt6ShaderToolsToolsConfig.cmake" <<EOF
foreach(name Qt6::qsb Qt::qsb)
  if(NOT TARGET \${name})
    add_executable(\${name} IMPORTED)
    set_target_properties(\${name} PROPERTIES IMPORTED_LOCATION "$host/libexec/qsb")
  endif()
endforeach()
set(Qt6ShaderToolsTools_FOUND TRUE)
include("\${CMAKE_CURRENT_LIST_DIR}/Qt6ShaderToolsMacros.cmake")
EOF
  cat >"$dir/Qt6ShaderToolsToolsConfigVersion.cmake" <<EOF
set(PACKAGE_VERSION "$qt_version")
set(PACKAGE_VERSION_COMPATIBLE TRUE)
if(PACKAGE_FIND_VERSION VERSION_EQUAL PACKAGE_VERSION)
  set(PACKAGE_VERSION_EXACT TRUE)
endif()
EOF
  mark_done host-shadertools-3
}

# --- Qt and libraries for Windows ---------------------------------------------------------------------
toolchain() {
  cat >"$cache/mingw.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $triple-gcc-posix)
set(CMAKE_CXX_COMPILER $triple-g++-posix)
set(CMAKE_RC_COMPILER $triple-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triple "$win")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
}

# Qt compiles with -fstack-protector-strong but does not link its runtime (libssp) on mingw-w64: the
# linker flag brings it in.
cross_args() {
  echo -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$cache/mingw.cmake" \
    -DCMAKE_INSTALL_PREFIX="$win" -DCMAKE_PREFIX_PATH="$win" \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DCMAKE_SHARED_LINKER_FLAGS=-fstack-protector-strong -DCMAKE_EXE_LINKER_FLAGS=-fstack-protector-strong \
    -DCMAKE_MODULE_LINKER_FLAGS=-fstack-protector-strong
}

# A Qt module for Windows: its host tools from $host, no examples or tests, no precompiled headers
# (they defeat ccache).
qt_cross_args() {
  echo "$(cross_args)" -DQT_HOST_PATH="$host" -DQT_HOST_PATH_CMAKE_DIR="$host/lib/cmake" \
    -DBUILD_WITH_PCH=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
}

# Stack-clash protection is off: mingw-w64's GCC 12 fails on it with structured exception handling
# (an internal compiler error in Qt's bundled PCRE2), and Windows probes its stacks itself (__chkstk).
win_qtbase() {
  done_already win-qtbase && return
  log "Qt base $qt_version for Windows"
  local s; s=$(unpack 'qt6-base_6.8.2+dfsg.orig.tar.xz' qtbase)
  # shellcheck disable=SC2046
  cmake -S "$s" -B "$work/win-qtbase" $(qt_cross_args) \
    -DCMAKE_PROJECT_QtBase_INCLUDE="$cache/mingw-uia/plugins.cmake" \
    -DFEATURE_widgets=OFF -DFEATURE_dbus=OFF -DFEATURE_sql=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_androiddeployqt=OFF -DFEATURE_openssl=OFF -DFEATURE_schannel=ON \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_freetype=OFF \
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_vulkan=OFF -DFEATURE_icu=OFF \
    -DFEATURE_stack_clash_protection=OFF >/dev/null
  cmake_build_install win-qtbase "$work/win-qtbase"
}

win_qtdeclarative() {
  done_already win-qtdeclarative && return
  log "Qt QML and Quick $qt_version for Windows"
  local s; s=$(unpack 'qt6-declarative_6.8.2+dfsg.orig.tar.xz' qtdeclarative)
  # The desktop tools that need Qt Quick (qmlscene, qmltime, qmlplugindump) would have to exist as host
  # tools too, and the host tools are built without a GUI: they are left out, nothing here uses them.
  sed -i -E 's/^( *)add_subdirectory\((qmlscene|qmltime|qmlplugindump)\)/\1# \2: not built here/' \
    "$s/tools/CMakeLists.txt"
  # Nor the modules the program does not import (dialogs, effects, the native style, some labs modules).
  sed -i -E 's/^( *)add_subdirectory\((quickdialogs|quicknativestyle|effects)\)/\1# \2: not built here/' \
    "$s/src/CMakeLists.txt"
  sed -i -E 's/^( *)add_subdirectory\((platform|sharedimage|wavefrontmesh|animation)\)/\1# \2: not built here/' \
    "$s/src/labs/CMakeLists.txt"
  # The program uses the Basic style only: the other styles are not built, nor the QML test modules.
  # shellcheck disable=SC2046
  cmake -S "$s" -B "$work/win-qtdeclarative" $(qt_cross_args) -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON \
    -DFEATURE_qml_debug=OFF -DFEATURE_qml_xmllistmodel=OFF -DFEATURE_quickcontrols2_fusion=OFF \
    -DFEATURE_quickcontrols2_imagine=OFF -DFEATURE_quickcontrols2_material=OFF \
    -DFEATURE_quickcontrols2_universal=OFF -DFEATURE_quickcontrols2_windows=OFF \
    -DFEATURE_quickcontrols2_fluentwinui3=OFF -DFEATURE_quick_designer=OFF >/dev/null
  cmake_build_install win-qtdeclarative "$work/win-qtdeclarative"
}

win_library() { # <stamp> <tarball> <folder> <cmake arguments...>
  local stamp=$1 tarball=$2 folder=$3
  shift 3
  done_already "$stamp" && return
  log "$folder for Windows"
  local s; s=$(unpack "$tarball" "$folder")
  # shellcheck disable=SC2046
  cmake -S "$s" -B "$work/win-$folder" $(cross_args) -DBUILD_SHARED_LIBS=ON "$@" >/dev/null
  cmake_build_install "$stamp" "$work/win-$folder"
}

# QCoro exports its classes but not the awaitable classes nested in them, which a DLL build on Windows
# then lacks (GCC on Linux exports everything): they are marked for export too.
win_qcoro() {
  done_already win-qcoro-2 && return
  local s; s=$(unpack 'qcoro_0.12.0.orig.tar.gz' qcoro)
  sed -i -E 's/^(    class )(OperationBase|ReadOperation|ReadAllOperation|WaitForTimeoutOperation)\b/\1QCOROCORE_EXPORT \2/' \
    "$s/qcoro/core/qcoroiodevice.h" "$s/qcoro/core/qcorotimer.h"
  sed -i -E 's/^(    class )(WaitForFinishedOperation|WaitForNewConnectionOperation)\b/\1QCORONETWORK_EXPORT \2/' \
    "$s/qcoro/network/qcoronetworkreply.h" "$s/qcoro/network/qcorotcpserver.h"
  win_library win-qcoro-2 'qcoro_0.12.0.orig.tar.gz' qcoro -DUSE_QT_VERSION=6 -DQCORO_BUILD_EXAMPLES=OFF \
    -DBUILD_TESTING=OFF -DQCORO_WITH_QTDBUS=OFF -DQCORO_WITH_QTWEBSOCKETS=OFF -DQCORO_WITH_QTQUICK=OFF \
    -DQCORO_WITH_QTTEST=OFF
}

# QtKeychain passes MSVC's /utf-8 on every Windows compiler; GCC reads UTF-8 sources anyway and takes
# the option for a file name, so it is dropped for mingw-w64.
win_qtkeychain() {
  done_already win-qtkeychain && return
  local s; s=$(unpack 'qtkeychain_0.15.0.orig.tar.gz' qtkeychain)
  sed -i 's|add_definitions( /utf-8 -DUNICODE )|add_definitions( -DUNICODE )|' "$s/qtkeychain/CMakeLists.txt"
  win_library win-qtkeychain 'qtkeychain_0.15.0.orig.tar.gz' qtkeychain -DBUILD_WITH_QT6=ON \
    -DBUILD_TRANSLATIONS=OFF -DBUILD_TEST_APPLICATION=OFF -DUSE_CREDENTIAL_STORE=ON
}

# --- the program --------------------------------------------------------------------------------------
win_app() {
  log "the program for Windows"
  bash "$root/scripts/install.sh"   # the fonts compiled into the program
  # shellcheck disable=SC2046
  cmake -S "$root" -B "$root/build-windows" $(cross_args) -DQT_HOST_PATH="$host" \
    -DQT_HOST_PATH_CMAKE_DIR="$host/lib/cmake" -DTUVEK_APP_ONLY=ON \
    -DTUVEK_FONT_DIR="$root/build/fonts" >/dev/null
  cmake --build "$root/build-windows" --parallel "$jobs" --target tuvek_jamb_app
}

# There is no windeployqt here: the DLLs are found by walking the import tables of the program and its
# plugins, and copied from the Qt cache or the compiler's runtime. The plug-ins Qt loads at run time are
# copied from the cache: the Windows platform, TLS through Schannel, and the image formats question texts
# can carry besides PNG (built into Qt): JPEG and GIF, and ICO.
gather() {
  log "gathering dist/windows"
  local out="$root/dist/windows" format
  rm -rf "$out" && mkdir -p "$out/platforms" "$out/tls" "$out/imageformats" "$out/qml"
  cp "$root/build-windows/tuvek_jamb_app.exe" "$out/TUVEK-JAMB-AI.exe"
  cp "$win/plugins/platforms/qwindows.dll" "$out/platforms/"
  cp "$win/plugins/tls/qschannelbackend.dll" "$out/tls/"
  for format in qjpeg qgif qico; do
    [ -f "$win/plugins/imageformats/$format.dll" ] || { echo "Qt for Windows has no $format plug-in" >&2; exit 1; }
    cp "$win/plugins/imageformats/$format.dll" "$out/imageformats/"
  done
  cp -r "$win/qml/"{QtQuick,QtQml} "$out/qml/"
  find "$out/qml" \( -name '*.qmltypes' -o -name '*.a' -o -name '*.prl' -o -name '*.debug' \) -delete
  local gcclib; gcclib=$(dirname "$($triple-g++-posix -print-file-name=libstdc++-6.dll)")
  local dirs=("$win/bin" "$gcclib" "/usr/$triple/lib") added=1 dll dir
  while [ "$added" = 1 ]; do
    added=0
    while read -r dll; do
      [ -e "$out/$dll" ] && continue
      for dir in "${dirs[@]}"; do
        if [ -f "$dir/$dll" ]; then cp "$dir/$dll" "$out/"; added=1; break; fi
      done
    done < <(find "$out" \( -name '*.dll' -o -name '*.exe' \) -exec $triple-objdump -p {} + |
             sed -n 's/^\s*DLL Name: //p' | sort -u)
  done
  find "$out" \( -name '*.dll' -o -name '*.exe' \) -exec $triple-strip --strip-unneeded {} +
  du -sh "$out"
}

installer() {
  log "installer"
  local version
  version=$(sed -n 's/^project(tuvek_jamb VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
  makensis -V2 -DDIST="$root/dist/windows" -DOUTFILE="$root/dist/TUVEK-JAMB-AI-Setup.exe" \
    -DVERSION="$version" -DICON="$root/build-windows/host/icons/tuvek-jamb-ai.ico" \
    "$root/host/installer/tuvek-jamb-ai.nsi"
  ls -l "$root/dist/TUVEK-JAMB-AI-Setup.exe"
}

# The steps, in one function read whole before it runs, so editing this file during a build is safe.
main() {
  fetch_sources
  host_qtbase
  host_qtdeclarative
  host_shader_tools
  toolchain
  mingw_uia_headers
  win_qtbase
  win_qtdeclarative
  win_qcoro
  win_qtkeychain
  log "Qt, QCoro and QtKeychain for Windows are in $win ($(( ($(date +%s) - started) / 60 )) min this run)"
  [ "$until_step" = qt ] && exit 0
  win_app
  gather
  installer
  log "done in $(( ($(date +%s) - started) / 60 )) min"
}

main "$@"; exit $?
