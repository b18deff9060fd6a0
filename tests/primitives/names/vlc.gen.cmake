# Writes the names of the variable-length coders, one a line, to ${OUT}:
# the encoder context, the block and one-value encoders and the counter;
# the AAC and MP3 escape encoders, counters and decoders.
#   cmake -DOUT=vlc.txt -P vlc.gen.cmake

set(names
  nrxsVLCEncodeGetSize_32s nrxsVLCEncodeInit_32s nrxsVLCEncodeInitAlloc_32s
  nrxsVLCEncodeFree_32s nrxsVLCEncodeBlock_16s1u nrxsVLCEncodeOne_16s1u
  nrxsVLCCountBits_16s32s)
foreach(coding AAC MP3)
  list(APPEND names
    nrxsVLCEncodeEscBlock_${coding}_16s1u nrxsVLCCountEscBits_${coding}_16s32s
    nrxsVLCDecodeEscBlock_${coding}_1u16s)
endforeach()

string(REPLACE ";" "\n" text "${names}")
file(WRITE "${OUT}" "${text}\n")
