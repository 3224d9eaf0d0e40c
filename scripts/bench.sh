#!/usr/bin/env bash
# Builds and runs every benchmark (bench/<name>/ builds build/bench/<name>/tuvek_bench_<name>), offscreen,
# in the isolated test session. Extra arguments go to each benchmark.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/build.sh"
for program in "$root"/build/bench/*/tuvek_bench_*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  echo "== $(basename "$program")"
  bash "$root/scripts/in-test-session.sh" "$program" "$@"
done
