# Re-runs every generator <family>.gen.cmake of NAMES_DIR into WORK_DIR and
# fails when its output differs from the committed <family>.txt, or when a
# list has no generator. Each family adds its own pair of files; nothing
# here names a family.
#   cmake -DNAMES_DIR=... -DWORK_DIR=... -P CheckGenerated.cmake

file(GLOB lists RELATIVE "${NAMES_DIR}" "${NAMES_DIR}/*.txt")
list(REMOVE_ITEM lists CMakeLists.txt)
file(GLOB generators RELATIVE "${NAMES_DIR}" "${NAMES_DIR}/*.gen.cmake")
file(MAKE_DIRECTORY "${WORK_DIR}")

set(failed FALSE)
foreach(list_file IN LISTS lists)
  string(REGEX REPLACE "\\.txt$" "" family "${list_file}")
  if(NOT EXISTS "${NAMES_DIR}/${family}.gen.cmake")
    message(SEND_ERROR "${list_file} has no generator ${family}.gen.cmake")
    set(failed TRUE)
  endif()
endforeach()

foreach(gen IN LISTS generators)
  string(REGEX REPLACE "\\.gen\\.cmake$" "" family "${gen}")
  set(out "${WORK_DIR}/${family}.txt")
  file(REMOVE "${out}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" "-DOUT=${out}" -P "${NAMES_DIR}/${gen}"
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(SEND_ERROR "${gen} failed (${rc})")
    set(failed TRUE)
    continue()
  endif()
  if(NOT EXISTS "${NAMES_DIR}/${family}.txt")
    message(SEND_ERROR "${gen} has no committed list ${family}.txt")
    set(failed TRUE)
    continue()
  endif()
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E compare_files "${out}" "${NAMES_DIR}/${family}.txt"
    RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(SEND_ERROR "${family}.txt differs from what ${gen} writes; regenerate it with\n"
      "  cmake -DOUT=${NAMES_DIR}/${family}.txt -P ${NAMES_DIR}/${gen}")
    set(failed TRUE)
  else()
    message(STATUS "${family}.txt matches its generator")
  endif()
endforeach()

if(failed)
  message(FATAL_ERROR "name lists out of date")
endif()
