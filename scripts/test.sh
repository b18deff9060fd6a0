#!/usr/bin/env bash
# Builds and runs every test: the fuzz targets (when there are any), the
# threaded tests under ThreadSanitizer, everything under ASan and UBSan, and
# everything in the default build, last, so the run ends with its summary.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)

run_preset() {
  local preset=$1
  echo "=== ${preset}: configure and build"
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  echo "=== ${preset}: test"
  ctest --preset "$preset" -j "$jobs" --output-on-failure
}

if grep -rqs --include=CMakeLists.txt 'qast_fuzz_target(' tests tools media primitives codec platform; then
  run_preset fuzz
fi
run_preset tsan
run_preset asan
run_preset default
