#!/bin/sh
# Runs one test program with data, settings and cache folders of its own, removed afterwards, so tests
# running side by side never share a preferences file, an outbox or a cache.
#   run-isolated.sh <program> [arguments...]
set -eu
dir="$(mktemp -d "${TMPDIR:-/tmp}/tuvek-test.XXXXXX")"
trap 'rm -rf "$dir"' EXIT INT TERM
export XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" XDG_CACHE_HOME="$dir/cache"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
rc=0
"$@" || rc=$?
exit "$rc"
