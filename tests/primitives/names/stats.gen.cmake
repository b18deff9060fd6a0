# Writes the names of the statistics and sorting families, one a line, to
# ${OUT}: sums and standard deviations, extremes with their indices,
# element-wise extremes, dot products and sorts, with their kernels.
#   cmake -DOUT=stats.txt -P stats.gen.cmake

set(names)

# Sums and standard deviations.
foreach(t 32f 64f 32fc 64fc 16s32s_Sfs 16s_Sfs 16sc32sc_Sfs 16sc_Sfs)
  list(APPEND names nrxsSum_${t})
endforeach()
foreach(t 32f 64f 16s32s_Sfs 16s_Sfs)
  list(APPEND names nrxsStdDev_${t})
endforeach()
list(APPEND names
  ownnrxsSum_32f ownnrxsSum_32f_Accur ownnrxsSum_32f_Fast
  ownnrxsSum_32fc ownnrxsSum_32fc_Accur ownnrxsSum_32fc_Fast
  ownsSumBlock_32f ownsSumBlockU_32f ownnrxsSum_64f ownnrxsSum_64fc
  ownnrxsSum_16s32s_Sfs ownnrxsSum_16s64f ownnrxsSum_16s32s_ASM
  ownnrxsSum_16sc32sc_Sfs ownnrxsSum_16sc64fc ownnrxsSum_16sc32sc_ASM
  ownnrxsStdDev_32f ownnrxsStdDev_32f_Accur ownnrxsStdDev_32f_Fast
  ownnrxsStdDev_64f ownnrxsStdDev_16s32s_Sfs)

# Extremes with their indices.
foreach(op Min Max MinIndx MaxIndx)
  foreach(t 16s 32s 32f 64f)
    list(APPEND names nrxs${op}_${t})
  endforeach()
endforeach()
foreach(op MinAbs MaxAbs MinAbsIndx MaxAbsIndx)
  foreach(t 16s 32s)
    list(APPEND names nrxs${op}_${t})
  endforeach()
endforeach()
list(APPEND names
  ownnrxsMin_16s ownnrxsMax_16s ownnrxsMin_32f ownnrxsMax_32f ownnrxsMin_64f ownnrxsMax_64f
  ownps_Min_32s ownps_Max_32s ownps_MinIndx_32s ownps_MaxIndx_32s
  ownsMinFind_32f ownsMaxFind_32f ownsIndx_32f
  ownsMinFind_16s ownsMaxFind_16s ownsIndx_16s
  ownsMinIndx_64f ownsMaxIndx_64f
  ownps_MinAbs_16s ownps_MaxAbs_16s ownps_MinAbs_32s ownps_MaxAbs_32s
  ownps_MinAbsIndx_16s ownps_MaxAbsIndx_16s)

# Element-wise extremes: in place for five types (and the 64f maximum),
# out of place for four.
foreach(t 8u 16u 16s 32s 32f)
  list(APPEND names nrxsMinEvery_${t}_I nrxsMaxEvery_${t}_I ownps_MinEvery_${t}_I ownps_MaxEvery_${t}_I)
endforeach()
list(APPEND names nrxsMaxEvery_64f_I ownsMaxEvery_64f_I)
foreach(t 8u 16u 32f 64f)
  list(APPEND names nrxsMinEvery_${t} nrxsMaxEvery_${t} ownsMinEvery_${t} ownsMaxEvery_${t})
endforeach()

# Dot products and their kernels.
foreach(t 32f 32fc 32f32fc 64f 64fc 64f64fc 16s64s 16sc64sc 16s16sc64sc)
  list(APPEND names nrxsDotProd_${t} DotProd_${t})
endforeach()
foreach(t 16s_Sfs 16sc_Sfs 16s16sc_Sfs 16s32f 16s16sc32fc 16sc32fc)
  list(APPEND names nrxsDotProd_${t})
endforeach()

# Sorts and the index helper.
foreach(t 8u 16s 16u 32s 32f 64f)
  list(APPEND names
    nrxsSortAscend_${t}_I nrxsSortDescend_${t}_I
    nrxsSortIndexAscend_${t}_I nrxsSortIndexDescend_${t}_I)
endforeach()
list(APPEND names ownOneTwoThreeFell)

string(REPLACE ";" "\n" text "${names}")
file(WRITE "${OUT}" "${text}\n")
