# Writes the names of the multiplication family, one a line, to ${OUT}: the
# float and double products and their kernels, then the products between
# floats and 16-bit integers and their kernels, the squares and absolute
# values and their kernels.
#   cmake -DOUT=mul.txt -P mul.gen.cmake

set(names)

# Products of the four float types, their public functions and kernels.
foreach(prefix nrxs owns)
  foreach(t 32f 64f 32fc 64fc)
    foreach(form Mul_${t} Mul_${t}_I MulC_${t} MulC_${t}_I)
      list(APPEND names ${prefix}${form})
    endforeach()
  endforeach()
endforeach()

# Products between floats and 16-bit integers.
foreach(prefix nrxs owns)
  list(APPEND names ${prefix}MulC_Low_32f16s ${prefix}MulC_32f16s_Sfs ${prefix}Mul_16s32f)
endforeach()

# Squares and absolute values: two public forms a type, one kernel.
foreach(t 32f 64f 32fc 64fc)
  list(APPEND names nrxsSqr_${t} nrxsSqr_${t}_I)
endforeach()
foreach(t 32f 64f 16s 32s)
  list(APPEND names nrxsAbs_${t} nrxsAbs_${t}_I)
endforeach()
foreach(t 32f 64f 32fc 64fc)
  list(APPEND names ownnrxsSqr_${t})
endforeach()
foreach(t 32f 64f 16s 32s)
  list(APPEND names ownnrxsAbs_${t})
endforeach()

string(REPLACE ";" "\n" text "${names}")
file(WRITE "${OUT}" "${text}\n")
