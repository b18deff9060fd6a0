# QAST_SHARED_DATA_DIR: the folder of the standard tables (AAC codebooks,
# band offsets, SBR tables), which lives beside the checkout rather than in
# it. The default is the nearest shared/data folder next to the source tree
# or next to one of its parents, so worktrees below the checkout's folder
# find it too. Tests that read the tables include this file and pass the
# folder on as a compile definition of the same name.
include_guard(GLOBAL)

set(_qast_data_default "")
set(_qast_dir "${CMAKE_SOURCE_DIR}")
while(TRUE)
  get_filename_component(_qast_parent "${_qast_dir}" DIRECTORY)
  if(EXISTS "${_qast_parent}/shared/data")
    set(_qast_data_default "${_qast_parent}/shared/data")
    break()
  endif()
  if(_qast_parent STREQUAL _qast_dir)
    break()
  endif()
  set(_qast_dir "${_qast_parent}")
endwhile()

set(QAST_SHARED_DATA_DIR "${_qast_data_default}" CACHE PATH
  "Folder of the standard tables (shared/data beside the checkout)")
if(NOT EXISTS "${QAST_SHARED_DATA_DIR}")
  message(WARNING "QAST_SHARED_DATA_DIR (${QAST_SHARED_DATA_DIR}) does not exist: "
    "the tests that read the standard tables will fail")
endif()
