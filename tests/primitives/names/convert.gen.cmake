# Writes the names of the type and half-precision conversions, one a line,
# to ${OUT}: the public functions, their kernels and the multiplier helpers.
#   cmake -DOUT=convert.txt -P convert.gen.cmake

set(names)

# Widening conversions and their kernels.
foreach(t 8s32f 8u32f 16s32f 16u32f 32s64f 32s32f)
  list(APPEND names nrxsConvert_${t})
endforeach()
foreach(t 8s32f 8u32f 16s32f 16u32f 32s64f 32s32f)
  list(APPEND names ownnrxsCnvrt_${t})
endforeach()

# Narrowing conversions, their main and half-away kernels and multipliers.
set(narrowing 32f8s 32f8u 32f16s 32f16u 64f32s 32f32s)
foreach(t IN LISTS narrowing)
  list(APPEND names nrxsConvert_${t}_Sfs)
endforeach()
foreach(t IN LISTS narrowing)
  list(APPEND names ownnrxsCnvrt_${t}_Sfs)
endforeach()
foreach(t IN LISTS narrowing)
  list(APPEND names ownnrxsCnvrtFin_${t}_Sfs)
endforeach()
list(APPEND names ownnrxsCnvrt_SfsScale ownnrxsCnvrtFin_SfsScale ownsConvert_64s32s_SfPosFin)

# Half precision and its kernels.
list(APPEND names
  nrxsConvert_16f16s_Sfs nrxsConvert_16s16f nrxsConvert_16f32f nrxsConvert_32f16f
  ownnrxsCnvrt_16f16s_Sfs ownnrxsCnvrt_16f16s_Asm ownnrxsCnvrt_16s16f
  ownnrxsCnvrt_16f32f ownnrxsCnvrt_32f16f ownnrxsCnvrt_32f16f_Asm)

string(REPLACE ";" "\n" text "${names}")
file(WRITE "${OUT}" "${text}\n")
