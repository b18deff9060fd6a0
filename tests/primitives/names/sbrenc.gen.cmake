# Writes the exported names of the SBR encoder that the name check's
# prefixes catch, one a line, to ${OUT}.
#   cmake -DOUT=sbrenc.txt -P sbrenc.gen.cmake

set(names
  ownAnalysisFilterInitAlloc_SBREnc_RToC_32f32fc
  ownAnalysisFilter_SBREnc_RToC_32f32fc
  ownEstimateTNR_SBR_32f
  ownInitSBREncHuffTabs
  ownVLCCountBits_16s32s
  ownsAnalysisFilter_SBREnc_FT_fp)

string(REPLACE ";" "\n" text "${names}")
file(WRITE "${OUT}" "${text}\n")
