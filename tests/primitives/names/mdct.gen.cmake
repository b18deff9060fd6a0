# Writes the names of the MDCT, one a line, to ${OUT}: the context
# functions and transforms of both directions, the table builders and the
# four kernels of the power-of-two path.
#   cmake -DOUT=mdct.txt -P mdct.gen.cmake

set(names)
foreach(dir Fwd Inv)
  foreach(fn GetSize Init InitAlloc Free GetBufSize)
    list(APPEND names nrxsMDCT${dir}${fn}_32f)
  endforeach()
endforeach()
foreach(dir Fwd Inv)
  list(APPEND names nrxsMDCT${dir}_32f nrxsMDCT${dir}_32f_I)
endforeach()
foreach(dir Fwd Inv)
  list(APPEND names ownsMDCT${dir}InitTables_32f)
endforeach()
foreach(dir Fwd Inv)
  foreach(pass PreProc PostProc)
    list(APPEND names nrxs_MDCT${dir}${pass}Pow2_32f)
  endforeach()
endforeach()

string(REPLACE ";" "\n" text "${names}")
file(WRITE "${OUT}" "${text}\n")
