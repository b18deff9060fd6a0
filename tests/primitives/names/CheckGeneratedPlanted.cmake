# Shows that CheckGenerated.cmake fails on a list that differs from its
# generator and on a list without one, and passes on a matching pair.
#   cmake -DNAMES_DIR=... -DWORK_DIR=... -P CheckGeneratedPlanted.cmake

function(run_check dir expect_ok what)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -DNAMES_DIR=${dir} -DWORK_DIR=${dir}/out -P "${NAMES_DIR}/CheckGenerated.cmake"
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(expect_ok AND NOT rc EQUAL 0)
    message(FATAL_ERROR "the check failed on ${what}")
  elseif(NOT expect_ok AND rc EQUAL 0)
    message(FATAL_ERROR "the check passed on ${what}")
  endif()
endfunction()

set(gen "file(WRITE \"\${OUT}\" \"nrxsA_8u\\nnrxsB_8u\\n\")\n")

file(REMOVE_RECURSE "${WORK_DIR}")
file(WRITE "${WORK_DIR}/match/fam.gen.cmake" "${gen}")
file(WRITE "${WORK_DIR}/match/fam.txt" "nrxsA_8u\nnrxsB_8u\n")
run_check("${WORK_DIR}/match" TRUE "a matching list")

file(WRITE "${WORK_DIR}/differ/fam.gen.cmake" "${gen}")
file(WRITE "${WORK_DIR}/differ/fam.txt" "nrxsA_8u\n")
run_check("${WORK_DIR}/differ" FALSE "a list that lacks a generated name")

file(WRITE "${WORK_DIR}/orphan/fam.gen.cmake" "${gen}")
file(WRITE "${WORK_DIR}/orphan/fam.txt" "nrxsA_8u\nnrxsB_8u\n")
file(WRITE "${WORK_DIR}/orphan/other.txt" "nrxsC_8u\n")
run_check("${WORK_DIR}/orphan" FALSE "a list without a generator")
