# Writes the names of the integer products and squares of the
# multiplication family, one a line, to ${OUT}: the 16-bit signed products
# and their kernels, the 8-bit products and theirs, the widening and
# mixed-sign products and theirs, then the integer squares and their
# kernels.
#   cmake -DOUT=mulint.txt -P mulint.gen.cmake

set(names)

# 16-bit signed: seven public functions (no MulC out of place without a
# scale factor) and twenty kernels, five kinds for each form.
list(APPEND names
  nrxsMul_16s nrxsMul_16s_I nrxsMul_16s_Sfs nrxsMul_16s_ISfs
  nrxsMulC_16s_I nrxsMulC_16s_Sfs nrxsMulC_16s_ISfs)
foreach(form Mul_16s Mul_16s_I MulC_16s MulC_16s_I)
  foreach(kind "" _1Sfs _PosSfs _NegSfs _Bound)
    list(APPEND names owns${form}${kind})
  endforeach()
endforeach()

# 8-bit unsigned: five public functions; the constant forms have no bound
# kernel of their own.
list(APPEND names nrxsMulC_8u_ISfs nrxsMulC_8u_Sfs nrxsMul_8u_ISfs nrxsMul_8u_Sfs nrxsMul_8u16u)
foreach(form MulC_8u MulC_8u_I)
  foreach(kind "" _1Sfs _PosSfs _NegSfs)
    list(APPEND names owns${form}${kind})
  endforeach()
endforeach()
foreach(form Mul_8u Mul_8u_I)
  foreach(kind "" _1Sfs _PosSfs _NegSfs _Bound)
    list(APPEND names owns${form}${kind})
  endforeach()
endforeach()
list(APPEND names ownsMul_8u16u)

# Widening and mixed-sign 16-bit products.
list(APPEND names nrxsMul_16s32s_Sfs nrxsMul_16u16s_Sfs)
foreach(kind "" _1Sfs _PosSfs)
  list(APPEND names ownsMul_16s32s${kind})
endforeach()
foreach(kind "" _1Sfs _PosSfs _NegSfs _Bound)
  list(APPEND names ownsMul_16u16s${kind})
endforeach()

# Squares: two public forms a type; a range kernel a type, the signed ones
# with their SIMD cores.
foreach(t 16s 16sc 8u 16u)
  list(APPEND names nrxsSqr_${t}_Sfs nrxsSqr_${t}_ISfs)
endforeach()
foreach(t 16s 16sc 8u 16u)
  list(APPEND names ownnrxsSqr_${t})
endforeach()
list(APPEND names ownnrxsSqr_16s_ASM ownnrxsSqr_16sc_ASM)

string(REPLACE ";" "\n" text "${names}")
file(WRITE "${OUT}" "${text}\n")
