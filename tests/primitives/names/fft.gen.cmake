# Writes the names of the FFT family, one a line, to ${OUT}: the context
# functions and complex transforms, the table builders and the fixed sine
# table, the small complex kernels and their dispatch tables, the radix-4
# kernels and their constants.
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

string(REPLACE ";" "\n" text "${names}")
file(WRITE "${OUT}" "${text}\n")
