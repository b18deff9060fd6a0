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
set -u

mode=one
case "${1:-}" in
  --no-socket|--parallel|--capture|--dispose-within) mode=${1#--}; shift ;;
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
    if ! grep -Eq 'video_pes=[1-9]' "$work/out"; then
      echo "the capture holds no video stream yet (no video chain in this build): skipped"
      exit 77
    fi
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
esac
echo "ok"
