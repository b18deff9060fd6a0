#!/usr/bin/env bash
# Builds and runs every test: the fuzz targets (when there are any), the
# threaded tests under ThreadSanitizer, everything but the slow tests under
# ASan and UBSan, and everything in the default build, last. While one tree's
# tests run, the next tree builds at the lowest priority, on the cores the
# tests leave idle. The run ends with a table of where the time went.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
logs=build/test-logs
mkdir -p "$logs"
rm -f "$logs"/*.log "$logs"/*.times

presets=()
if grep -rqs --include=CMakeLists.txt 'qast_fuzz_target(' tests tools media primitives codec platform; then
  presets+=(fuzz)
fi
presets+=(tsan asan default)

declare -A build_seconds test_seconds
run_start=$SECONDS

# configure and build one tree; its output goes to the tree's build log.
build_tree() {
  local preset=$1 start=$SECONDS
  {
    cmake --preset "$preset" && cmake --build --preset "$preset" -j "$jobs"
  } >"$logs/$preset.build.log" 2>&1
  local rc=$?
  echo $((SECONDS - start)) >"$logs/$preset.build.seconds"
  return $rc
}

# The build log of a tree: its tail when it built, all of it when it failed.
show_build() {
  local preset=$1 rc=$2
  echo "=== ${preset}: configure and build ($(cat "$logs/$preset.build.seconds") s)"
  if [ "$rc" -eq 0 ]; then
    tail -n 3 "$logs/$preset.build.log"
  else
    cat "$logs/$preset.build.log"
    echo "=== ${preset}: the build failed"
  fi
  build_seconds[$preset]=$(cat "$logs/$preset.build.seconds")
}

# Seconds of each test of a tree, slowest first: "seconds tree name".
collect_times() {
  local preset=$1
  sed -En 's/^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: ([^ ]+) .* ([0-9]+\.[0-9]+) sec$/\2 \1/p' \
    "$logs/$preset.test.log" | awk -v t="$preset" '{ print $1, t, $2 }' >"$logs/$preset.times"
}

summary() {
  echo
  echo "=== timing summary (${jobs} cores)"
  printf '%-8s %10s %10s\n' tree build_s test_s
  local p
  for p in "${presets[@]}"; do
    printf '%-8s %10s %10s\n' "$p" "${build_seconds[$p]:--}" "${test_seconds[$p]:--}"
  done
  echo "(each tree but the first builds while the tree before it runs its tests)"
  echo "slowest tests:"
  # Sorted into a file first: a pipe into head would end sort with SIGPIPE,
  # which pipefail turns into a failed run.
  cat "$logs"/*.times 2>/dev/null | sort -rn >"$logs/all.times" || true
  head -n 10 "$logs/all.times" | awk '{ printf "  %8.2f s  %-8s %s\n", $1, $2, $3 }'
  echo "total: $((SECONDS - run_start)) s"
}

status=0
build_pid=""
rc=0
build_tree "${presets[0]}" || rc=$?
for i in "${!presets[@]}"; do
  preset=${presets[$i]}
  if [ -n "$build_pid" ]; then
    rc=0
    wait "$build_pid" || rc=$?
  fi
  show_build "$preset" "$rc"
  if [ "$rc" -ne 0 ]; then
    status=1
    break
  fi
  next=$((i + 1))
  build_pid=""
  if [ "$next" -lt "${#presets[@]}" ]; then
    nice -n 19 bash -c "$(declare -f build_tree); jobs=$jobs logs=$logs build_tree ${presets[$next]}" &
    build_pid=$!
  fi
  echo "=== ${preset}: test"
  start=$SECONDS
  trc=0
  ctest --preset "$preset" -j "$jobs" --output-on-failure 2>&1 | tee "$logs/$preset.test.log" || trc=$?
  test_seconds[$preset]=$((SECONDS - start))
  collect_times "$preset"
  if [ "$trc" -ne 0 ]; then
    status=1
    if [ -n "$build_pid" ]; then wait "$build_pid" || true; fi
    break
  fi
done

summary
exit $status
