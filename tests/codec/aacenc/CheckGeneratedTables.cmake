# Runs the table generator into WORK_DIR and fails when a file it writes
# differs from the committed one in COMMITTED_DIR, or when either folder
# has a file the other lacks.
#   cmake -DGENERATOR=... -DDATA_DIR=... -DCOMMITTED_DIR=... -DWORK_DIR=... -P CheckGeneratedTables.cmake

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND "${GENERATOR}" "${DATA_DIR}" "${WORK_DIR}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gen_aac_tables failed (${rc})")
endif()

file(GLOB generated RELATIVE "${WORK_DIR}" "${WORK_DIR}/*")
file(GLOB committed RELATIVE "${COMMITTED_DIR}" "${COMMITTED_DIR}/*")
if(NOT generated)
  message(FATAL_ERROR "gen_aac_tables wrote nothing")
endif()

set(failed FALSE)
foreach(name IN LISTS generated)
  if(NOT EXISTS "${COMMITTED_DIR}/${name}")
    message(SEND_ERROR "${name} is generated but not committed in ${COMMITTED_DIR}")
    set(failed TRUE)
    continue()
  endif()
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK_DIR}/${name}" "${COMMITTED_DIR}/${name}"
    RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(SEND_ERROR "${name} differs from what gen_aac_tables writes")
    set(failed TRUE)
  else()
    message(STATUS "${name} matches the generator")
  endif()
endforeach()
foreach(name IN LISTS committed)
  if(NOT EXISTS "${WORK_DIR}/${name}")
    message(SEND_ERROR "${COMMITTED_DIR}/${name} is not written by gen_aac_tables")
    set(failed TRUE)
  endif()
endforeach()

if(failed)
  message(FATAL_ERROR "generated tables out of date; regenerate them with\n"
    "  gen_aac_tables ${DATA_DIR} ${COMMITTED_DIR}")
endif()
