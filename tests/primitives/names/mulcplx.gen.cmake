# Writes the names of the complex integer and 32-bit products of the
# multiplication family, one a line, to ${OUT}.
#   cmake -DOUT=mulcplx.txt -P mulcplx.gen.cmake

set(names)

# 16sc vector products: two public functions, five kinds for each form.
list(APPEND names nrxsMul_16sc_Sfs nrxsMul_16sc_ISfs)
foreach(form Mul_16sc Mul_16sc_I)
  foreach(kind "" _1Sfs _PosSfs _NegSfs _Bound)
    list(APPEND names owns${form}${kind})
  endforeach()
endforeach()

# 16sc constant products: two public functions; in-place kernels only, a
# plain and an overflow-aware one for each kind.
list(APPEND names nrxsMulC_16sc_ISfs nrxsMulC_16sc_Sfs)
list(APPEND names ownsMulC_16sc_I ownsMulC_16sc_I_1Sfs ownsMulC_16sc_I_PosSfs ownsMulC_16sc_I_NegSfs
  ownsMulC_16sc_I_Bound ownsMulC_16sc_I_Ovf ownsMulC_16sc_I_1OvfSfs ownsMulC_16sc_I_PosOvfSfs
  ownsMulC_16sc_I_NegOvfSfs ownsMulC_16sc_I_BoundOvf)

# 32s and 32sc by a constant: every kind inline, no kernels.
list(APPEND names nrxsMulC_32s_Sfs nrxsMulC_32s_ISfs nrxsMulC_32sc_Sfs nrxsMulC_32sc_ISfs)

# 32s vector products through double precision: a plain and a scaling
# kernel for each form.
list(APPEND names nrxsMul_32s_ISfs nrxsMul_32s_Sfs ownsMul_32s ownsMul_32s_Sfs ownsMul_32s_I ownsMul_32s_I_Sfs)

# 32sc and 32s-by-32sc vector products: every kind inline, no kernels.
list(APPEND names nrxsMul_32sc_ISfs nrxsMul_32sc_Sfs nrxsMul_32s32sc_ISfs nrxsMul_32s32sc_Sfs)

string(REPLACE ";" "\n" text "${names}")
file(WRITE "${OUT}" "${text}\n")
