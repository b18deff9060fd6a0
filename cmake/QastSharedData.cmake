# QAST_SHARED_DATA_DIR: the folder of the standard tables (AAC codebooks,
# band offsets, SBR tables, the QMF window), kept in the repository under
# data/ so a clean clone has them. Tests and table generators that read them
# include this file and get the folder as a compile definition of the same
# name.
include_guard(GLOBAL)

set(QAST_SHARED_DATA_DIR "${CMAKE_SOURCE_DIR}/data" CACHE PATH
  "Folder of the standard tables")
if(NOT EXISTS "${QAST_SHARED_DATA_DIR}/aac")
  message(FATAL_ERROR "QAST_SHARED_DATA_DIR (${QAST_SHARED_DATA_DIR}) holds no aac tables")
endif()
