#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs
# every test; then builds and runs the whole suite again under AddressSanitizer
# and UndefinedBehaviorSanitizer; then runs each fuzz target for a short time.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${TESSERA_BUILD_DIR:-$here/build}"
jobs=$(nproc)

"$here/scripts/install-deps.sh"

echo "== build and test"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSERA_WERROR=ON >/dev/null
cmake --build "$build" -j"$jobs"
ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 300

if [ "${TESSERA_SKIP_SANITIZERS:-0}" != 1 ]; then
  echo "== build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
  asan="$build-asan"
  cmake -S "$here" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSERA_WERROR=ON -DTESSERA_SANITIZE=ON \
    -DTESSERA_BENCH=OFF >/dev/null
  cmake --build "$asan" -j"$jobs"
  # Scanner and camera drivers are plug-ins that their libraries unload again;
  # leaks inside them cannot be told from ours afterwards, so those tests run with
  # every check but the leak check.
  drivers='^((CameraScreen|Connection|DirectoryCamera|ScanOnSane|ScanScreens|Thumbnail|TwainManager|TwainModuleFiles)\.|StepPageTest\.Camera)'
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export LSAN_OPTIONS="suppressions=$here/scripts/lsan.supp:print_suppressions=0"
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1" \
    ctest --test-dir "$asan" --output-on-failure -j"$jobs" --timeout 600 -E "$drivers"
  ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=1" \
    ctest --test-dir "$asan" --output-on-failure -j"$jobs" --timeout 600 -R "$drivers"
fi

if [ "${TESSERA_SKIP_FUZZ:-0}" != 1 ]; then
  "$here/scripts/fuzz.sh" "${TESSERA_FUZZ_SECONDS:-20}"
fi
echo "== all tests passed"
