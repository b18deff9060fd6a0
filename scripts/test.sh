#!/usr/bin/env bash
# Builds and runs every test: the fuzz targets (when there are any), the
# threaded tests under ThreadSanitizer, everything but the slow tests under
# ASan and UBSan, and everything in the default build, last. The trees build
# side by side, so no core waits on one tree's last links, then each tree's
# tests run in turn on every core. The run ends with a table of where the
# time went.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
logs=build/test-logs
mkdir -p "$logs"
rm -f "$logs"/*.log "$logs"/*.times "$logs"/*.seconds

presets=()
if grep -rqs --include=CMakeLists.txt 'qast_fuzz_target(' tests tools media primitives codec platform; then
  presets+=(fuzz)
fi
presets+=(tsan asan default)

declare -A build_seconds test_seconds
run_start=$SECONDS

# Configures and builds one tree; its output goes to the tree's build log.
build_tree() {
  local preset=$1 build_jobs=$2 start=$SECONDS rc=0
  {
    # shellcheck disable=SC2086 # the job count, then ninja's load limit
    cmake --preset "$preset" && cmake --build --preset "$preset" -j $build_jobs
  } >"$logs/$preset.build.log" 2>&1 || rc=$?
  echo $((SECONDS - start)) >"$logs/$preset.build.seconds"
  return $rc
}

# Seconds of each test of a tree: "seconds tree name".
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
  echo "(the trees build side by side: the build seconds overlap)"
  echo "slowest tests:"
  # Sorted into a file first: a pipe into head would end sort with SIGPIPE,
  # which pipefail turns into a failed run.
  cat "$logs"/*.times 2>/dev/null | sort -rn >"$logs/all.times" || true
  head -n 10 "$logs/all.times" | awk '{ printf "  %8.2f s  %-8s %s\n", $1, $2, $3 }'
  echo "total: $((SECONDS - run_start)) s"
}

# Every tree at once, each allowed every core while the load stays below
# twice their number, so a tree that builds alone at the end still uses them
# all.
status=0
declare -A build_pid
for preset in "${presets[@]}"; do
  build_tree "$preset" "$jobs -- -l $((jobs * 2))" &
  build_pid[$preset]=$!
done
for preset in "${presets[@]}"; do
  rc=0
  wait "${build_pid[$preset]}" || rc=$?
  build_seconds[$preset]=$(cat "$logs/$preset.build.seconds")
  echo "=== ${preset}: configure and build (${build_seconds[$preset]} s)"
  if [ "$rc" -eq 0 ]; then
    tail -n 3 "$logs/$preset.build.log"
  else
    cat "$logs/$preset.build.log"
    echo "=== ${preset}: the build failed"
    status=1
  fi
done

if [ "$status" -eq 0 ]; then
  for preset in "${presets[@]}"; do
    echo "=== ${preset}: test"
    start=$SECONDS
    trc=0
    ctest --preset "$preset" -j "$jobs" --output-on-failure 2>&1 | tee "$logs/$preset.test.log" || trc=$?
    test_seconds[$preset]=$((SECONDS - start))
    collect_times "$preset"
    if [ "$trc" -ne 0 ]; then
      status=1
      break
    fi
  done
fi

summary
exit $status
