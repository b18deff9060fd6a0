include_guard(GLOBAL)

# The version string is taken once, when the build is configured.
find_package(Git QUIET)
set(QAST_BUILD_VERSION "unknown")
if(GIT_FOUND AND EXISTS ${CMAKE_SOURCE_DIR}/.git)
  execute_process(
    COMMAND ${GIT_EXECUTABLE} describe --always --dirty
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE _describe
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET
    RESULT_VARIABLE _rc)
  if(_rc EQUAL 0 AND NOT _describe STREQUAL "")
    set(QAST_BUILD_VERSION "${_describe}")
  endif()
endif()
set(QAST_VERSION_SOURCE ${CMAKE_BINARY_DIR}/generated/QastBuildVersion.cpp)
configure_file(${CMAKE_SOURCE_DIR}/cmake/QastBuildVersion.cpp.in ${QAST_VERSION_SOURCE} @ONLY)
