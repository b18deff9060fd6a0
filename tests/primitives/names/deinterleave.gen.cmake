# Writes the names of the deinterleave functions and their two-channel
# kernels, one a line, to ${OUT}.
#   cmake -DOUT=deinterleave.txt -P deinterleave.gen.cmake

set(names)
foreach(type 16s 32f)
  list(APPEND names nrxsDeinterleave_${type})
endforeach()
foreach(type 16s 32f)
  list(APPEND names ownnrxsDeinterleave_${type}_2)
endforeach()

string(REPLACE ";" "\n" text "${names}")
file(WRITE "${OUT}" "${text}\n")
