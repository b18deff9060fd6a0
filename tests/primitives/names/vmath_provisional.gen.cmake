# Writes the names of the provisional vector sine and cosine, one a line,
# to ${OUT}.
#   cmake -DOUT=vmath_provisional.txt -P vmath_provisional.gen.cmake

set(names nrxsSin_32f_A24 nrxsCos_32f_A24)

string(REPLACE ";" "\n" text "${names}")
file(WRITE "${OUT}" "${text}\n")
