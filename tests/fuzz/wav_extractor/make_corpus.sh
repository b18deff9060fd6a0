#!/usr/bin/env bash
# Remakes the seed corpus of the wav_extractor fuzz target: small files
# written by ffmpeg and sox, and the hand-made ones of WavBuilder, each
# behind a control byte of 0 (whole reads).
#
# Usage: tests/fuzz/wav_extractor/make_corpus.sh [build-dir]
# The build directory (build/default unless given) must hold a built
# media_test, whose seed test writes the WavBuilder files.
set -euo pipefail
cd "$(dirname "$0")/../../.."

build=${1:-build/default}
out=tests/fuzz/corpus/wav_extractor
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"

# seed NAME COMMAND...: runs the command with the file to write as its last
# argument, then stores the file behind the control byte.
seed() {
  local name=$1
  shift
  "$@" "$tmp/$name.wav"
  { printf '\0'; cat "$tmp/$name.wav"; } > "$out/$name"
}

ffmpeg_sine() {
  local duration=$1
  shift
  ffmpeg -nostdin -v error -y -f lavfi -i "sine=f=1000:r=48000:d=$duration" "$@"
}

sox_sine() {
  local duration=$1 rate=$2
  shift 2
  local file=${*: -1}
  sox -D -n -r "$rate" -c 1 "${@:1:$#-1}" "$file" synth "$duration" sine 1000
}

seed ffmpeg_s16_stereo_list ffmpeg_sine 0.01 -ac 2 -c:a pcm_s16le
seed ffmpeg_s24_extensible ffmpeg_sine 0.005 -ac 2 -c:a pcm_s24le
seed sox_u8_mono sox_sine 0.1 8000 -b 8 -e unsigned
seed sox_s24_wavpcm sox_sine 0.05 8000 -b 24 -t wavpcm
seed sox_alaw sox_sine 0.1 8000 -e a-law
seed sox_mulaw sox_sine 0.1 8000 -e u-law
seed sox_float_wavpcm sox_sine 0.05 8000 -e floating-point -b 32 -t wavpcm

QAST_WRITE_FUZZ_SEEDS=1 "$build/bin/media_test" \
  --gtest_filter='WavFuzzSeedsTest.*' --gtest_brief=1 > /dev/null
ls -l "$out"
