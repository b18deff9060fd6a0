# Writes the names of the IIR filters, one a line, to ${OUT}: the public
# context, filtering and multi-channel functions, the unchecked drivers, and
# the internal set-up functions and kernels.
#   cmake -DOUT=iir.txt -P iir.gen.cmake

set(names)

# Contexts of the five kinds.
foreach(op GetStateSize Init InitAlloc)
  foreach(kind 32f 32fc BiQuad_32f BiQuad_32fc BiQuad_DF1_32f)
    list(APPEND names nrxsIIR${op}_${kind})
  endforeach()
endforeach()
foreach(t 32f 32fc)
  list(APPEND names nrxsIIRSetTaps_${t} nrxsIIRGetDlyLine_${t} nrxsIIRSetDlyLine_${t} nrxsIIRFree_${t})
endforeach()

# Filtering, single- and multi-channel.
list(APPEND names
  nrxsIIR_32f nrxsIIR_32f_I nrxsIIROne_32f nrxsIIR_32fc nrxsIIR_32fc_I nrxsIIROne_32fc
  nrxsIIR_32f_P nrxsIIR_32f_IP)

# Unchecked drivers.
list(APPEND names nrxsIIRBQDF1_32f nrxsIIRBQDF1_ch2_32f nrxsIIRBQ_ch2_32f)

# Internal set-up.
list(APPEND names
  ownsIIRInit_32f ownsIIRInit_BiQuad_32f ownsIIRInit_32fc ownsIIRInit_BiQuad_32fc
  ownsIIRSetTaps_32f ownsIIRSetTaps_BiQuad_32f ownsIIRSetDlyLine_32f
  ownsIIRSetTaps_32fc ownsIIRSetTaps_BiQuad_32fc
  ownsIIRGetStateSize_BiQuad_DF1_32f ownsIIRInit_BiQuad_DF1_32f ownsIIRSetTaps_BiQuad_DF1_32f)

# Float kernels and block workers.
list(APPEND names
  ownsIIRAROne_32f ownsIIRxAR_32f ownsIIRyAR_32f ownsIIRBlock_32fc
  ownsIIRBQBlock_32f ownsIIRBQOne_32f ownsIIRBQBlock_32fc ownsIIRxBQ_32f ownsIIRyBQ_32f
  ownsIIRAROne_32fc ownsIIRBQOne_32fc ownsIIRxAR_32fc ownsIIRyAR_32fc
  onwsIIRBQDF1_32f onwsIIRBQDF1_ch2_32f ownsIIRBQDF1Step_32f ownsIIRBQDF1Step_ch2_32f)

# 16-bit kernels.
list(APPEND names
  ownsIIRAROne32f_16s ownsIIRAROne32f_16s_32f ownsIIRBQOne32f_16s
  ownsIIRAROne32fc_16sc ownsIIRAROne32fc_16sc_32fc ownsIIRBQOne32fc_16sc
  ownsIIRxAR32f_16s ownsIIRxBQ_32f_16s ownsIIRxAR32fc_16sc
  ownsIIRyAR32f_16s ownsIIRyBQ_32f_16s ownsIIRyAR32fc_16sc)

string(REPLACE ";" "\n" text "${names}")
file(WRITE "${OUT}" "${text}\n")
