#!/usr/bin/env bash
# Runs the demo program as a user would and checks how it ends.
#   run_demo.sh DEMO CODE REGEX [ARGS...]      one run: exit code and a line of its output
#   run_demo.sh --no-socket DEMO CODE REGEX [ARGS...]
#                                              the same, and no socket may be opened
#   run_demo.sh --parallel DEMO [ARGS...]      two runs at once, both must pass
#   run_demo.sh --capture DEMO WIDTH HEIGHT [ARGS...]
#                                              a run with --capture, then ffprobe on it
#   run_demo.sh --dispose-within DEMO MIN MAX [ARGS...]
#                                              a passing run whose dispose took MIN..MAX s
#   run_demo.sh --interrupt DEMO SIGNAL CODE [ARGS...]
#                                              a capturing run sent SIGNAL after 2 s: the
#                                              summary says INTERRUPTED, the exit code is
#                                              CODE, the capture is whole packets ffprobe reads
#   run_demo.sh --sysroot DEMO [ARGS...]       a run over a given root leaves its file as it
#                                              was; a run without one leaves no folder behind
#   run_demo.sh --soak DEMO [ARGS...]          a 60 s run whose resident memory grows by at
#                                              most 2 MB after 10 s, threads and fds steady
set -u

mode=one
case "${1:-}" in
  --no-socket|--parallel|--capture|--dispose-within|--interrupt|--sysroot|--soak)
    mode=${1#--}; shift ;;
esac
demo=$1; shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAILED: $*"; echo "--- output"; cat "$work"/out* 2>/dev/null; exit 1; }

run() {  # run OUTFILE ARGS...
  local out=$1; shift
  "$demo" "$@" >"$out" 2>"$out.err"
}

case $mode in
  one|no-socket)
    code=$1; regex=$2; shift 2
    if [ "$mode" = no-socket ]; then
      if command -v strace >/dev/null 2>&1; then
        # The leak checker of a sanitizer build cannot run under ptrace.
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
          strace -f -qq -e trace=socket -o "$work/trace" "$demo" "$@" >"$work/out" 2>"$work/out.err"
        got=$?
        if grep -q 'socket(' "$work/trace"; then
          fail "a socket was opened: $(grep 'socket(' "$work/trace" | head -3)"
        fi
      else
        echo "strace is missing: the exit code alone is checked"
        run "$work/out" "$@"; got=$?
      fi
    else
      run "$work/out" "$@"; got=$?
    fi
    [ "$got" -eq "$code" ] || fail "exit code $got, expected $code"
    grep -Eq -- "$regex" "$work/out" "$work/out.err" || fail "no line matches '$regex'"
    ;;
  parallel)
    run "$work/out1" "$@" & a=$!
    run "$work/out2" "$@" & b=$!
    wait $a; ca=$?
    wait $b; cb=$?
    [ $ca -eq 0 ] && [ $cb -eq 0 ] || fail "exit codes $ca and $cb"
    grep -q '^qast_demo: PASS' "$work/out1" && grep -q '^qast_demo: PASS' "$work/out2" ||
      fail "a run did not pass"
    ;;
  capture)
    width=$1; height=$2; shift 2
    run "$work/out" --capture "$work/out.ts" "$@" || fail "the run did not pass"
    size=$(stat -c %s "$work/out.ts")
    [ $((size % 188)) -eq 0 ] || fail "capture of $size bytes is no whole number of TS packets"
    # The demo's sink always negotiates video, so a capture without it fails.
    grep -Eq 'video_pes=[1-9]' "$work/out" || fail "the run negotiated video but sent no video PES"
    command -v ffprobe >/dev/null 2>&1 || { echo "ffprobe is missing: skipped"; exit 77; }
    ffprobe -v error -show_streams "$work/out.ts" >"$work/out.probe" 2>&1 ||
      fail "ffprobe failed: $(cat "$work/out.probe")"
    grep -q '^codec_name=h264' "$work/out.probe" || fail "no h264 stream: $(cat "$work/out.probe")"
    grep -q "^width=$width\$" "$work/out.probe" && grep -q "^height=$height\$" "$work/out.probe" ||
      fail "the h264 stream is not ${width}x${height}: $(cat "$work/out.probe")"
    ;;
  dispose-within)
    min=$1; max=$2; shift 2
    run "$work/out" "$@" || fail "the run did not pass"
    took=$(sed -n 's/.*dispose returned after \([0-9.]*\) s.*/\1/p' "$work/out")
    [ -n "$took" ] || fail "no dispose time"
    awk -v t="$took" -v lo="$min" -v hi="$max" 'BEGIN { exit !(t >= lo && t <= hi) }' ||
      fail "dispose took $took s, not $min to $max s"
    ;;
  interrupt)
    sig=$1; code=$2; shift 2
    "$demo" --capture "$work/out.ts" --seconds 30 "$@" >"$work/out" 2>"$work/out.err" &
    pid=$!
    sleep 2
    kill -s "$sig" $pid
    wait $pid; got=$?
    [ "$got" -eq "$code" ] || fail "exit code $got, expected $code"
    grep -q '^qast_demo: INTERRUPTED connected=1 ' "$work/out" || fail "no INTERRUPTED summary"
    size=$(stat -c %s "$work/out.ts")
    [ "$size" -gt 0 ] || fail "empty capture"
    [ $((size % 188)) -eq 0 ] || fail "capture of $size bytes is no whole number of TS packets"
    command -v ffprobe >/dev/null 2>&1 || { echo "ffprobe is missing: skipped"; exit 77; }
    ffprobe -v error -show_streams "$work/out.ts" >"$work/out.probe" 2>&1 ||
      fail "ffprobe failed: $(cat "$work/out.probe")"
    grep -q '^codec_name=h264' "$work/out.probe" || fail "no h264 stream: $(cat "$work/out.probe")"
    ;;
  sysroot)
    mkdir -p "$work/root/etc/qast" "$work/tmp"
    printf 'AudioBitRate=96000\n# the owner'"'"'s own line\n' >"$work/root/etc/qast/qast.conf"
    cp "$work/root/etc/qast/qast.conf" "$work/before"
    run "$work/out" --sysroot "$work/root" "$@" || fail "the run over a given root did not pass"
    cmp -s "$work/before" "$work/root/etc/qast/qast.conf" || fail "the given root's file changed"
    [ "$(find "$work/root" | wc -l)" -eq 4 ] || fail "the given root gained: $(find "$work/root")"
    TMPDIR="$work/tmp" run "$work/out2" "$@" || fail "the run with its own root did not pass"
    [ -z "$(ls -A "$work/tmp")" ] || fail "left behind: $(ls -A "$work/tmp")"
    ;;
  soak)
    "$demo" --seconds 62 "$@" >"$work/out" 2>"$work/out.err" &
    pid=$!
    sample() {  # sample NAME: resident kB, threads and fds of the demo
      local rss threads fds
      rss=$(awk '/^VmRSS:/ { print $2 }' /proc/$pid/status 2>/dev/null)
      threads=$(ls /proc/$pid/task 2>/dev/null | wc -l)
      fds=$(ls /proc/$pid/fd 2>/dev/null | wc -l)
      echo "$rss $threads $fds"
    }
    sleep 10
    read -r rss0 threads0 fds0 <<<"$(sample)"
    [ -n "$rss0" ] || fail "the demo ended before 10 s"
    for t in 20 30 40 50 60; do
      sleep 10
      read -r rss threads fds <<<"$(sample)"
      [ -n "$rss" ] || fail "the demo ended before $t s"
      echo "at ${t} s: rss ${rss} kB (${rss0} at 10 s), threads ${threads}, fds ${fds}"
      [ "$threads" -eq "$threads0" ] || fail "threads went from $threads0 to $threads at $t s"
      [ "$fds" -eq "$fds0" ] || fail "fds went from $fds0 to $fds at $t s"
    done
    [ $((rss - rss0)) -le 2048 ] || fail "resident memory grew from $rss0 kB to $rss kB"
    wait $pid || fail "the run did not pass"
    ;;
esac
echo "ok"
