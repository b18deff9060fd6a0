#!/bin/sh
# aac_vs_ffmpeg.sh [--ltp | --quality [OUT.md]] [BIN_DIR]
# The AAC encoder beside ffmpeg's (twoloop and fast coders) on one anchor
# WAV at 128 kbit/s in one run: CPU time, times real time, bytes and SNR,
# with PASS or FAIL per target. BIN_DIR (default build/default/bin) holds
# aac_encode_wav and aac_compare. --quality also writes a table per corpus
# signal and rate (default build/default/aac_quality.md). --ltp instead puts
# long-term prediction (object type 4) beside ffmpeg's LTP coder.
set -eu

ltp=""
if [ "${1:-}" = "--ltp" ]; then
  ltp=1
  shift
fi
quality=""
qualityOut="build/default/aac_quality.md"
if [ "${1:-}" = "--quality" ]; then
  quality=1
  shift
  case "${1:-}" in *.md) qualityOut="$1"; shift ;; esac
fi
bin="${1:-build/default/bin}"
enc="$bin/aac_encode_wav"
cmp="$bin/aac_compare"
for tool in "$enc" "$cmp"; do
  [ -x "$tool" ] || { echo "aac_vs_ffmpeg: $tool missing" >&2; exit 2; }
done
command -v ffmpeg >/dev/null || { echo "aac_vs_ffmpeg: ffmpeg missing" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
wav="$work/anchor.wav"

# 60 s, 48 kHz stereo: independent pink noise at about -20 dBFS RMS per
# channel plus a steady -12 dBFS tone (440 Hz left, 1250 Hz right).
ffmpeg -nostdin -v error -y \
  -f lavfi -i "anoisesrc=color=pink:seed=11:amplitude=0.1:sample_rate=48000:duration=60" \
  -f lavfi -i "anoisesrc=color=pink:seed=23:amplitude=0.1:sample_rate=48000:duration=60" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=60" \
  -f lavfi -i "sine=frequency=1250:sample_rate=48000:duration=60" \
  -filter_complex "[2]volume=2.0[t0];[3]volume=2.0[t1];[0][t0]amix=inputs=2:normalize=0[l];[1][t1]amix=inputs=2:normalize=0[r];[l][r]join=inputs=2:channel_layout=stereo[out]" \
  -map "[out]" -c:a pcm_s16le "$wav"
seconds=60

best() { sort -n | head -n 1; }

snrOf() {
  ffmpeg -nostdin -v error -y -i "$1" "$1.wav"
  "$cmp" "$wav" "$1.wav" | sed -n 's/.*snr=\([-0-9.]*\) .*/\1/p'
}
bytesOf() { wc -c <"$1" | tr -d ' '; }
fails=""
check() { if awk "BEGIN { exit !($2) }"; then echo "PASS $1"; else echo "FAIL $1"; fails="$fails $1"; fi; }

if [ -n "$ltp" ]; then
  # Ours with prediction, best of five; ffmpeg's LTP coder (slow), best of three.
  times=""
  for i in 1 2 3 4 5; do
    line=$("$enc" "$wav" "$work/ours_ltp.aac" --object-type 4 --bitrate 128000 | tail -n 1)
    times="$times $(echo "$line" | sed -n 's/.*cpu_s=\([0-9.]*\).*/\1/p')"
  done
  ours=$(echo $times | tr ' ' '\n' | best)
  times=""
  for i in 1 2 3; do
    t=$(ffmpeg -nostdin -threads 1 -benchmark -y -i "$wav" -c:a aac -profile:a aac_ltp -aac_ltp 1 -strict -2 \
      -b:a 128k -f adts "$work/ffmpeg_ltp.aac" 2>&1 |
      sed -n 's/.*bench: utime=\([0-9.]*\)s stime=\([0-9.]*\)s.*/\1 \2/p' | awk '{print $1 + $2}')
    times="$times $t"
  done
  theirs=$(echo $times | tr ' ' '\n' | best)
  snrOurs=$(snrOf "$work/ours_ltp.aac")
  snrTheirs=$(snrOf "$work/ffmpeg_ltp.aac")
  printf '%-12s %8s %10s %10s %8s\n' encoder cpu_s x_realtime bytes snr_db
  awk -v t="$ours" -v n="$seconds" -v b="$(bytesOf "$work/ours_ltp.aac")" -v s="$snrOurs" \
    'BEGIN { printf "%-12s %8.3f %10.1f %10d %8.2f\n", "ours_ltp", t, n / t, b, s }'
  awk -v t="$theirs" -v n="$seconds" -v b="$(bytesOf "$work/ffmpeg_ltp.aac")" -v s="$snrTheirs" \
    'BEGIN { printf "%-12s %8.3f %10.1f %10d %8.2f\n", "ffmpeg_ltp", t, n / t, b, s }'
  check ltp_speed "$theirs / $ours >= 8.0"
  check ltp_snr "$snrOurs >= $snrTheirs"
  if [ -z "$fails" ]; then echo "aac_vs_ffmpeg: PASS"; else echo "aac_vs_ffmpeg: FAIL$fails"; exit 1; fi
  exit 0
fi

# Ours: cpu_s of aac_encode_wav's last line, best of five.
ourTimes=""
for i in 1 2 3 4 5; do
  line=$("$enc" "$wav" "$work/ours.aac" --bitrate 128000 | tail -n 1)
  ourTimes="$ourTimes $(echo "$line" | sed -n 's/.*cpu_s=\([0-9.]*\).*/\1/p')"
done
ours=$(echo $ourTimes | tr ' ' '\n' | best)

# ffmpeg: utime + stime of its bench line, best of five.
ffTime() {
  coder=$1 out=$2 times=""
  for i in 1 2 3 4 5; do
    t=$(ffmpeg -nostdin -threads 1 -benchmark -y -i "$wav" -c:a aac -aac_coder "$coder" -b:a 128k -f adts "$out" 2>&1 |
      sed -n 's/.*bench: utime=\([0-9.]*\)s stime=\([0-9.]*\)s.*/\1 \2/p' | awk '{print $1 + $2}')
    times="$times $t"
  done
  echo $times | tr ' ' '\n' | best
}
twoloop=$(ffTime twoloop "$work/twoloop.aac")
fast=$(ffTime fast "$work/fast.aac")

printf '%-10s %8s %10s %12s %10s %8s\n' encoder cpu_s x_realtime vs_twoloop bytes snr_db
for e in ours twoloop fast; do
  eval t=\$$e
  f="$work/$e.aac"
  eval "snr_$e=\$(snrOf \"$f\")"
  eval "bytes_$e=\$(bytesOf \"$f\")"
  eval s=\$snr_$e
  eval b=\$bytes_$e
  awk -v e="$e" -v t="$t" -v s="$s" -v b="$b" -v n="$seconds" -v tl="$twoloop" \
    'BEGIN { printf "%-10s %8.3f %10.1f %12.2f %10d %8.2f\n", e, t, n / t, tl / t, b, s }'
done

check speed "$twoloop / $ours >= 2.0"
check snr "$snr_ours >= $snr_twoloop"
check size "$bytes_ours <= 1.02 * $bytes_twoloop"
awk -v f="$fast" -v o="$ours" 'BEGIN { printf "ratio to fast: %.2f\n", f / o }'
line=$("$enc" "$wav" "$work/ours192.aac" --bitrate 192000 | tail -n 1)
t192=$(echo "$line" | sed -n 's/.*cpu_s=\([0-9.]*\).*/\1/p')
awk -v t="$t192" -v n="$seconds" 'BEGIN { printf "192 kbit/s: %.1f x real time\n", n / t }'

if [ -n "$quality" ]; then
  mkdir -p "$(dirname "$qualityOut")"
  # The corpus in a folder of its own: the work folder also holds the
  # anchor's decodes.
  mkdir -p "$work/corpus"
  "$cmp" --corpus "$work/corpus" >/dev/null
  {
    echo "# AAC encoder quality beside ffmpeg's twoloop coder"
    echo
    echo "| signal | layout | kbit/s | encoder | actual kbit/s | figures |"
    echo "|---|---|---|---|---|---|"
    for sig in "$work"/corpus/*.wav; do
      name=$(basename "$sig" .wav)
      for layout in "48000 2 64000 128000 192000 256000" "44100 1 64000 128000"; do
        set -- $layout
        rate=$1 ch=$2
        shift 2
        src="$work/$name.$rate.$ch.wav"
        ffmpeg -nostdin -v error -y -i "$sig" -ar "$rate" -ac "$ch" "$src"
        for br in "$@"; do
          "$enc" "$src" "$work/q.ours.aac" --bitrate "$br" >/dev/null
          ffmpeg -nostdin -v error -y -threads 1 -i "$src" -c:a aac -aac_coder twoloop -b:a "$br" -f adts "$work/q.twoloop.aac"
          for e in ours twoloop; do
            f="$work/q.$e.aac"
            ffmpeg -nostdin -v error -y -i "$f" "$f.wav"
            kbps=$(awk -v b="$(bytesOf "$f")" 'BEGIN { printf "%.1f", b * 8 / 10 / 1000 }')
            echo "| $name | $rate/$ch | $((br / 1000)) | $e | $kbps | $("$cmp" "$src" "$f.wav") |"
          done
        done
      done
    done
    echo
    # The reservoir after a long silence: 10 s of pink noise after 60 s of silence.
    ffmpeg -nostdin -v error -y -f lavfi -i "anullsrc=r=48000:cl=stereo:d=60" \
      -f lavfi -i "anoisesrc=color=pink:seed=5:amplitude=0.1:sample_rate=48000:duration=10" \
      -filter_complex "[1]aformat=channel_layouts=stereo[n];[0][n]concat=n=2:v=0:a=1[out]" -map "[out]" \
      -c:a pcm_s16le "$work/after_silence.wav"
    "$enc" "$work/after_silence.wav" "$work/after_silence.aac" --bitrate 128000 >/dev/null
    ffmpeg -nostdin -v error -y -i "$work/after_silence.aac" -ss 60 -c copy -f adts "$work/tail.aac"
    awk -v b="$(bytesOf "$work/tail.aac")" \
      'BEGIN { printf "Rate over 10 s of pink noise after 60 s of silence: %.3f of 128 kbit/s\n", b * 8 / 10 / 128000 }'
  } >"$qualityOut"
  echo "quality table: $qualityOut"
fi

if [ -z "$fails" ]; then echo "aac_vs_ffmpeg: PASS"; else echo "aac_vs_ffmpeg: FAIL$fails"; exit 1; fi
