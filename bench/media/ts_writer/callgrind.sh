#!/usr/bin/env bash
# Instructions per TS packet of the packetisation and of the libavformat
# anchor, counted by callgrind inside profileRun() only.
# Usage: bench/media/ts_writer/callgrind.sh [build-dir]   (default build/default)
set -euo pipefail
cd "$(dirname "$0")/../../.."
bin="${1:-build/default}/bin/ts_writer_bench"
units_for() {
  case $1 in
    200) echo 20000 ;;
    2048) echo 4000 ;;
    51200) echo 200 ;;
    *) echo 40 ;;
  esac
}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
printf '%-8s %-7s %10s %14s %12s\n' size kind packets instructions per_packet
for size in 200 2048 51200 307200; do
  for kind in ours anchor; do
    units=$(units_for "$size")
    file="$out/$kind.$size"
    if ! packets=$(valgrind --tool=callgrind --collect-atstart=no --toggle-collect='profileRun*' \
        --callgrind-out-file="$file" "$bin" --profile "$kind" "$size" "$units" 2>/dev/null); then
      printf '%-8s %-7s %10s\n' "$size" "$kind" skipped
      continue
    fi
    ir=$(callgrind_annotate "$file" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}')
    printf '%-8s %-7s %10s %14s %12.1f\n' "$size" "$kind" "$packets" "$ir" \
      "$(echo "$ir / $packets" | bc -l)"
  done
done
