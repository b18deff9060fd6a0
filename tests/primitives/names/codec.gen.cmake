# Writes the C names of the codec layer and the AAC encoder core, one a
# line, to ${OUT}: the mutex functions of the class layer, the bit buffer
# and its CRC, the filterbank and its windows, the psychoacoustic model and
# its tables, the codebooks and section search, the core's set-up, the
# headers and the element writers.
#   cmake -DOUT=codec.txt -P codec.gen.cmake

set(names)

# The class layer's mutex.
foreach(op init destroy is_valid set_invalid lock try_lock unlock)
  list(APPEND names vm_mutex_${op})
endforeach()

# The bit buffer and its CRC.
list(APPEND names
  Byte_alignment byte_alignment GetNumProcessedByte Getbits get_bits Putbits SwapBuffer
  bs_copy bs_restore bs_save bstream_mask_table)
foreach(op reset update update_bs update_imm update_ptr update_zero)
  list(APPEND names bs_CRC_${op})
endforeach()

# The filterbank and its windows.
list(APPEND names
  InitFilterbank FilterbankEnc FilterbankDec FilterbankDecSSR
  KBD_long KBD_long_ssr KBD_short KBD_short_ssr)

# The psychoacoustic model, the band tables and the partition tables of
# every rate.
list(APPEND names
  InitPsychoacousticCom InitPsychoacousticFfts InitPsychoacoustic Psychoacoustic sprdngf
  psy_detect_attack psy_long_window psy_short_window
  psy_partition_tables_long psy_partition_tables_short
  aacenc_p2sb_l aacenc_p2sb_s sfb_tables)
foreach(table bval qsthr w_high w_low width)
  foreach(rate 8000 11025 12000 16000 22050 24000 32000 44100 48000 64000 88200 96000)
    foreach(block long short)
      list(APPEND names psy_table_${table}_${rate}_${block})
    endforeach()
  endforeach()
endforeach()

# The Huffman codebooks and the section search.
list(APPEND names
  BuildHuffmanTables bit_count tree_build best_codebooks_search sf_huff_codebook
  vlcEncBooks vlcEncOffsets vlcEncShifts vlcEncTableSizes vlcEncTypes)

# The core's set-up and its getters.
list(APPEND names
  aacencInit aacencSetNumChannel aacencSetBitrate aacencUpdateMemMap aacencClose
  aacencGetCrcSaveTable aacencGetDuration aacencGetNumEncodedFrames
  aacencGetSampleFrequencyIndex aacencFillProgramConfigElement)

# The stream headers and the channel element writers.
list(APPEND names
  enc_adts_header enc_adif_header enc_program_config_element fill_program_config_element
  enc_single_channel_element enc_channel_pair_element enc_individual_channel_stream
  enc_ics_info enc_section_data enc_scale_factor_data enc_spectral_data enc_ltp_data)

# The rate loop, the stereo decision and bit allocation, and the frame
# driver.
list(APPEND names
  quantStepTable Quantization main_loop aac_TrySF aac_FindSF aac_MinMaxSF aac_UpdateSF aac_UpdateThr
  aacencScaleFactorLimits aacencMsDecision aacencChannelPe aacencCommonWindow aacencSideShare
  aacencElementTarget aacencChannelShare aacencChannelBudget aacencUpdatePeTargetFactor
  aacencBookReservoir aacencGetFrame)

# Long-term prediction.
list(APPEND names ltpEncode ltpBufferUpdate ltpCoefTable)

# The SBR front end: frequency tables, set-up and tuning, analysis, grid and
# transient detection, and their tables (the own* kernels are in sbrenc.txt).
list(APPEND names
  sbrCalcMasterFreqBoundary sbrCalcMasterFreqBandTab sbrCalcMasterFreqBandTabBark
  sbrCalcMasterFreqBandTabLinear sbrCalcHiFreqTab sbrCalcLoFreqTab sbrCalcNoiseTab
  sbrCalcLimBandTab sbrCalcPatchConstructTab sbrCalcPatchConstruct_indxTab
  sbrCalcDerivedFreqTabs sbrGetPowerVector
  sbrencCheckParams sbrencGetTuningTab sbrencReset sbrencSetEnvHuffTabs SBR_TUNING_TABS
  sbrencCalcNrg sbrencResampler_v2_32f
  sbrencFrameGenerator sbrencFrameSplitter sbrencDecisionSplitFrame
  sbrencTransientDetector sbrencTransientThreshold
  sbrDecimationTaps sbrLnQ28 sbrLog2Q28 sbrQmfWindow sbrQmfPreTwiddle sbrQmfPostTwiddle
  sbrQmfFinalTwiddle vlcSbrBooks vlcSbrTableSizes)

# The SBR estimators, delta coding and frame driver, and the payload writer.
list(APPEND names
  sbrencInvfEstimation sbrencSinDetection sbrencSinEstimation sbrencNoisefEstimation
  sbrencEnvEstimation sbrencDeltaCoding sbrencGetFrame
  enc_fill_element enc_fill_element_write enc_sbr_header enc_sbr_grid enc_sbr_channel_pair_element)

list(SORT names)
list(JOIN names "\n" text)
file(WRITE "${OUT}" "${text}\n")
