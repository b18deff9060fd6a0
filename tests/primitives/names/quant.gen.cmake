# Writes the names of the quantisation helpers, one a line, to ${OUT}: the
# three power-3/4 forms, the power 4/3, the scale-factor gains and the band
# scaling, then the kernels behind them. Their tables are not exported.
#   cmake -DOUT=quant.txt -P quant.gen.cmake

set(names
  nrxsPow34_32f nrxsPow34_32f16s nrxsPow34_16s_Sfs
  nrxsPow43_16s32f nrxsCalcSF_16s32f nrxsScale_32f_I
  ownnrxsPow34_32f ownnrxsPow34_32f16s_2 ownPow43_16s32f ownCalcSF_16s32f)

string(REPLACE ";" "\n" text "${names}")
file(WRITE "${OUT}" "${text}\n")
