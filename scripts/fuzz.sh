#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of
# seconds (default 20) on its generated seed corpus. A crash fails the run; the
# crashing input is left in build-fuzz/crashes/<target>/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${TESSERA_BUILD_DIR:-$here/build}-fuzz"
seconds="${1:-20}"
only="${2:-}"

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSERA_FUZZ=ON \
  -DTESSERA_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_all
fuzzers=$(find "$build/fuzz" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x | sort)
[ -n "$fuzzers" ] || { echo "no fuzz targets"; exit 0; }
for f in $fuzzers; do
  name=$(basename "$f")
  [ -z "$only" ] || [ "$name" = "$only" ] || continue
  corpus="$build/corpus/$name"
  crashes="$build/crashes/$name"
  mkdir -p "$corpus" "$crashes"
  # Seeds come from the target itself (run with --write-seeds) so no binaries are committed.
  "$f" --write-seeds "$corpus" >/dev/null 2>&1 || true
  echo "== fuzz $name for ${seconds}s"
  ASAN_OPTIONS="detect_leaks=1" LSAN_OPTIONS="suppressions=$here/scripts/lsan.supp:print_suppressions=0" \
    QT_QPA_PLATFORM=offscreen "$f" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$crashes/" -print_final_stats=0 "$corpus" 2>&1 | tail -n 3
done
