# Writes the names of the FFT family, one a line, to ${OUT}: the context
# functions and complex transforms, the table builders and the fixed sine
# table, the small complex kernels and their dispatch tables, the radix-4
# kernels and their constants, the real transforms with their small
# kernels, dispatch tables and recombination kernels, the power spectra
# and the products of packed spectra with their routines, the in-block
# radix-4 kernels, the bit-reversal
# permutations, the block gather and scatter, the large-order plan, the
# factor and last-factor passes, the large-order drivers and the
# multi-block core kernels.
#   cmake -DOUT=fft.txt -P fft.gen.cmake

set(names)

# Contexts of the three types.
foreach(op GetSize Init InitAlloc GetBufSize Free)
  foreach(t C_32fc C_32f R_32f)
    list(APPEND names nrxsFFT${op}_${t})
  endforeach()
endforeach()

# Complex transforms, interleaved and split, out of place and in place.
foreach(t 32fc 32f)
  foreach(dir Fwd Inv)
    list(APPEND names nrxsFFT${dir}_CToC_${t} nrxsFFT${dir}_CToC_${t}_I)
  endforeach()
endforeach()

# Tables.
list(APPEND names
  fft_fix_twiddle_table_32f nrxs_initTabTwdBase_32f nrxs_initTabTwd_L1_32f
  nrxs_initTabTwdRealRec_32f nrxs_initTabTwdCcsRec_32f
  nrxs_initTabBitRevNorm nrxs_initTabBitRev nrxs_initTabBitRevLarge)

# Small complex kernels: the 1- and 2-point members serve both directions.
foreach(form c:32fc cr:32f)
  string(REPLACE ":" ";" parts "${form}")
  list(GET parts 0 p)
  list(GET parts 1 t)
  foreach(n 1 2)
    list(APPEND names nrxs_${p}FFT_${n}_${t} nrxs_${p}FFT_${n}_scale_${t})
  endforeach()
  foreach(dir fwd inv)
    foreach(n 4 8 16 32)
      list(APPEND names nrxs_${p}FFT${dir}_${n}_${t} nrxs_${p}FFT${dir}_${n}_scale_${t})
    endforeach()
    list(APPEND names nrxs_${p}FFT${dir}_tab_${t} nrxs_${p}FFT${dir}_scale_tab_${t})
  endforeach()
endforeach()

# Radix-4 natural-order kernels and their constants.
list(APPEND names
  nrxs_cRadix4FwdNorm_32fc nrxs_cRadix4InvNorm_32fc
  nrxs_crRadix4FwdNorm_32f nrxs_crRadix4InvNorm_32f nrxs_cRadix4Consts)

# Real transforms into and out of the three layouts.
foreach(l Perm Pack CCS)
  list(APPEND names nrxsFFTFwd_RTo${l}_32f nrxsFFTFwd_RTo${l}_32f_I nrxsFFTInv_${l}ToR_32f nrxsFFTInv_${l}ToR_32f_I)
endforeach()

# Small real kernels and the real dispatch tables.
foreach(n 1 2)
  list(APPEND names nrxs_rFFT_${n}_32f nrxs_rFFT_${n}_scale_32f)
endforeach()
foreach(dir fwd inv)
  foreach(n 4 8 16 32)
    list(APPEND names nrxs_rFFT${dir}_${n}_32f nrxs_rFFT${dir}_${n}_scale_32f)
  endforeach()
  list(APPEND names nrxs_rFFT${dir}_tab_32f nrxs_rFFT${dir}_scale_tab_32f)
endforeach()

# Recombination.
list(APPEND names nrxs_cRealRecombine_32f nrxs_cCcsRecombine_32f)

# Power spectra and their kernels.
foreach(t 64fc 64f 32fc 32f 16sc_Sfs 16s_Sfs 16sc32f 16s32f)
  list(APPEND names nrxsPowerSpectr_${t})
endforeach()
foreach(t 64fc 64f 32fc 32f 16sc 16s 16sc32f 16s32f)
  list(APPEND names nrxsPwrStr_${t})
endforeach()

# Products of packed spectra, their routines and constants.
foreach(l Pack Perm)
  foreach(t 16s_ISfs 16s_Sfs 32f 32f_I 64f 64f_I)
    list(APPEND names nrxsMul${l}_${t})
  endforeach()
endforeach()
list(APPEND names nrxsMulPackConj_32f_I nrxsMulPackConj_64f_I ownsMulPackConj_32f ownsMulPackConj_64f)
foreach(k 2 3)
  foreach(t 16sc 32fc 64fc)
    list(APPEND names ownps_Mpy${k}_${t})
  endforeach()
endforeach()
list(APPEND names ownps_Mpy16scConsts)

# Radix-4 in-block kernels.
list(APPEND names nrxs_cRadix4Fwd_32fc nrxs_cRadix4Inv_32fc nrxs_crRadix4Fwd_32f nrxs_crRadix4Inv_32f)

# Bit-reversal permutations: the swap-table and the block families.
list(APPEND names nrxs_BitRev1_4 nrxs_BitRev1_8 nrxs_BitRev2_4 nrxs_BitRev2_8
  nrxs_sBitRev1_Blk nrxs_cBitRev1_Blk nrxs_dBitRev1_Blk nrxs_zBitRev1_Blk)
foreach(k 1 2)
  foreach(e S C D Z)
    list(APPEND names nrxs_BitRev${k}_${e})
  endforeach()
endforeach()

# Block gather and scatter.
list(APPEND names nrxs_cFft_BlkMerge_32fc nrxs_cFft_BlkSplit_32fc nrxs_crFft_BlkMerge_32f nrxs_crFft_BlkSplit_32f)

# The large-order plan: per-order tables, sizes and table builder.
list(APPEND names fft_large_factor_order fft_large_block_order nrxs_getSizesTwd_Large_32f nrxs_initTabTwd_Large_32f)

# Factor and last-factor passes and the large-order drivers.
foreach(dir Fwd Inv)
  list(APPEND names nrxs_cFft${dir}_Fact4_32fc nrxs_cFft${dir}_Fact4_Last_32fc nrxs_crFft${dir}_Fact4_Last_32f)
endforeach()
foreach(dir Fwd Inv)
  list(APPEND names nrxs_cFft${dir}_Large_32fc nrxs_crFft${dir}_Large_32f)
endforeach()

# Multi-block core kernels.
foreach(dir Fwd Inv)
  list(APPEND names nrxs_cFft${dir}_CoreMT_32fc nrxs_crFft${dir}_CoreMT_32f)
endforeach()

string(REPLACE ";" "\n" text "${names}")
file(WRITE "${OUT}" "${text}\n")
