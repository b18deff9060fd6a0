# Writes the names of the primitives core, one a line, to ${OUT}: the
# allocation, CPU and copy/fill functions, their kernels and helpers, the
# probes, the floating-point helpers and the exported data.
#   cmake -DOUT=core.txt -P core.gen.cmake

set(names)

# Allocation.
list(APPEND names nrxMalloc nrxFree nrxsFree)
foreach(t 8u 8s 16u 16s 8sc 32u 32s 32f 16sc 64s 64f 32sc 32fc 64sc 64fc)
  list(APPEND names nrxsMalloc_${t})
endforeach()

# CPU detection and initialisation.
list(APPEND names
  nrxGetCpuFeatures nrxSetCpuFeaturesMask nrxGetEnabledCpuFeatures
  nrxIsCpuEnabled nrxEnableCpu nrxStaticInit nrxInit nrxInitCpu)

# Copy, move, zero and set of the eleven element types.
foreach(op Copy Move Zero Set)
  foreach(t 8u 16s 16sc 32f 32fc 32s 32sc 64f 64fc 64s 64sc)
    list(APPEND names nrxs${op}_${t})
  endforeach()
endforeach()

# Their kernels and the cache descriptor table.
list(APPEND names ownsCopy_8u ownsMove_8u ownsZero_8u)
foreach(t 8u 16u 32s 64s 64sc)
  list(APPEND names ownsSet_${t})
endforeach()
list(APPEND names ownsCacheDescriptorTable)

# Internal helpers of the detection.
list(APPEND names
  ownGetMaskFeatures ownGetReg ownGetFeature ownSetFeatureMask
  ownMaskIsFeatures ownnrxStaticInitCpu ownGetCacheSize)

# Processor probes.
list(APPEND names nrx_has_cpuid nrx_max_cpuid_input nrx_is_GenuineNorla nrx_has_rdtsc)
foreach(ext mmx ssx ssetwo ssethree ssesupp sse41 sse42)
  list(APPEND names nrx_is_${ext}_extension)
endforeach()
list(APPEND names
  nrx_is_movbe nrx_is_htt_extension nrx_is_avx_extension nrx_get_cores_on_die
  nrx_is_longmode_extension nrx_get_tessel_counter nrx_get_tessel_ident)

# Floating-point helpers.
list(APPEND names
  ps_get_cw_fpu ps_set_cw_fpu ps_get_sw_fpu ps_clear_fpu
  nrx_set_cw_fpu nrx_set_rcpc_fpu
  ps_get_ssx ps_set_ssx nrx_set_cw_ssx nrx_set_rc_ssx nrx_clear_ssx nrx_tst_daz_ssx
  nrx_control87 nrx_status87 nrx_clear87 nrx_isnan nrx_finite)

# Exported data.
list(APPEND names
  nrxJumpIndexForMergedLibs nrxMallocHook nrxCallocHook nrxReallocHook nrxFreeHook)

string(REPLACE ";" "\n" text "${names}")
file(WRITE "${OUT}" "${text}\n")
