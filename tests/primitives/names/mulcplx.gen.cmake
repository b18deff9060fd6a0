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

string(REPLACE ";" "\n" text "${names}")
file(WRITE "${OUT}" "${text}\n")
