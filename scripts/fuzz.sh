#!/usr/bin/env bash
# Fuzzes the decoders, the preferences file, the image-address extraction and the reference service's
# request handling with libFuzzer (clang and AddressSanitizer).
#   bash scripts/fuzz.sh [seconds per target, default 60] [target names...]
# New inputs that reach new code go into fuzz/corpus/<target>/, which is then reduced to the inputs that
# reach code no other does (commit it); a crash input is written to
# fuzz/crashes/<target>/ and copied into the corpus, so the plain test fuzz_<target> replays it from then on.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
shift || true
missing=()
bash "$root/scripts/install.sh"
for p in clang-14 libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ -n "${missing[*]:-}" ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
build="$root/build-fuzz"
# UndefinedBehaviorSanitizer is left out: clang 14 cannot compile the coroutine code with it.
flags="-fsanitize=fuzzer-no-link,address -g -O1"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DTUVEK_FUZZ=ON -DBUILD_TESTING=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address" >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(cd "$root/fuzz/targets" && ls ./*.cpp | sed 's#^\./##; s#\.cpp$##')
fi
cmake --build "$build" -j "${TUVEK_JOBS:-$(nproc)}" --target $(printf 'fuzz_%s ' "${targets[@]}")
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
for t in "${targets[@]}"; do
  corpus="$root/fuzz/corpus/$t"; crashes="$root/fuzz/crashes/$t"
  mkdir -p "$corpus" "$crashes"
  echo "== fuzz_$t for ${seconds}s"
  rc=0
  "$build/fuzz/fuzz_$t" "$corpus" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$crashes/" -print_final_stats=1 2>"$build/fuzz_$t.log" || rc=$?
  grep -E "^stat::number_of_executed_units|^stat::new_units_added" "$build/fuzz_$t.log" || true
  if [ "$rc" -ne 0 ]; then
    echo "fuzz_$t found a crash (exit $rc); see $build/fuzz_$t.log and $crashes/"
  fi
  # Keep only the inputs that reach code no other input reaches, so the corpus in the tree stays small.
  # Inputs named by hand (seeds) and crash inputs always stay; only the fuzzer's own (named by their
  # SHA-1) are reduced.
  merged="$(mktemp -d)"
  find "$corpus" -type f ! -regex '.*/[0-9a-f]\{40\}' -exec cp {} "$merged"/ \;
  if "$build/fuzz/fuzz_$t" -merge=1 -max_len=16384 -timeout=10 -rss_limit_mb=2048 "$merged" "$corpus" \
      >"$build/fuzz_$t.merge.log" 2>&1; then
    before=$(find "$corpus" -type f | wc -l)
    rm -rf "$corpus" && mv "$merged" "$corpus"
    echo "corpus: $before inputs, $(find "$corpus" -type f | wc -l) kept"
  else
    rm -rf "$merged"
    echo "corpus left as it is: merging failed (see $build/fuzz_$t.merge.log)"
  fi
  # Crash inputs join the corpus after the reduction, so the replay test always keeps them.
  cp "$crashes"/crash-* "$corpus"/ 2>/dev/null || true
done
