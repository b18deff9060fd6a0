# Writes the names of the vector sine and cosine, one a line, to ${OUT}: the
# public functions, their entry variants, the address, kernel and cost
# tables, the kernels, the error hooks and the reduction. A vector kernel
# that lands adds its name to the kernels below.
#   cmake -DOUT=vmath.txt -P vmath.gen.cmake

set(names)
set(levels gen sse2 ssse3 ssse3m sse41 avx avx2)
set(sets Gen Sse2 Ssse3 Sse41 Avx Avx2)

foreach(func Sin Cos)
  list(APPEND names nrxs${func}_32f_A24)
  foreach(level IN LISTS levels)
    list(APPEND names ${level}_nrxs${func}_32f_A24)
  endforeach()
  list(APPEND names nrxs${func}_32f_A24_arraddr)
endforeach()

foreach(func Sin Cos)
  foreach(s IN LISTS sets)
    list(APPEND names own_nrxs_s${func}_${s}_ttab own_nrxs_s${func}_${s}_ctab)
  endforeach()
endforeach()

# Kernels.
list(APPEND names own_nrxs_sSin_GenHA own_nrxs_sCos_GenHA)
foreach(class LA HA EP)
  foreach(s Sse2 Avx Avx2)
    list(APPEND names own_nrxs_sSin_${s}${class} own_nrxs_sCos_${s}${class})
  endforeach()
endforeach()
list(APPEND names own_nrxs_sCos_Ssse3EP)

# Error hooks and the reduction.
list(APPEND names own_nrxs_sError own_nrxs_dError own_nrxs_cError own_nrxs_zError own_nrxs_reduce_pio2d)

string(REPLACE ";" "\n" text "${names}")
file(WRITE "${OUT}" "${text}\n")
