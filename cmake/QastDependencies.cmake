include_guard(GLOBAL)

option(QAST_BUILD_BENCHMARKS "Build the benchmarks in bench/" ON)

if(BUILD_TESTING AND NOT QAST_FUZZ)
  # GoogleTest is compiled from Debian's source tree, so every preset builds it
  # with its own sanitizer flags.
  set(QAST_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${QAST_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  include(GoogleTest)
endif()

if(QAST_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
