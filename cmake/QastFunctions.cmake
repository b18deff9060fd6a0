# Functions that give each kind of target its flags, folders and links, so a
# new source folder costs one call.

include_guard(GLOBAL)

option(QAST_SKIP_SLOW_TESTS "Leave out the programs whose tests are all labelled slow" OFF)

# Flags every target of this project carries.
add_library(qast_flags INTERFACE)
target_compile_options(qast_flags INTERFACE
  -Wall -Wextra -Werror -ffp-contract=off -pthread
  "-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=")
target_link_options(qast_flags INTERFACE -pthread)
foreach(forbidden -ffast-math -march=native -Ofast -funsafe-math-optimizations)
  string(FIND "${CMAKE_CXX_FLAGS} ${CMAKE_C_FLAGS}" "${forbidden}" _pos)
  if(NOT _pos EQUAL -1)
    message(FATAL_ERROR "${forbidden} is not allowed in this project")
  endif()
endforeach()

# Interface headers of the platform stand-ins: platform/<folder>/include.
# Test controls live apart, in platform/<folder>/testing/include, and only the
# stand-ins themselves and the tests see them.
file(GLOB QAST_PLATFORM_INCLUDE_DIRS LIST_DIRECTORIES true
  ${CMAKE_SOURCE_DIR}/platform/*/include)
file(GLOB QAST_PLATFORM_TESTING_INCLUDE_DIRS LIST_DIRECTORIES true
  ${CMAKE_SOURCE_DIR}/platform/*/testing/include)
set(QAST_PRODUCT_INCLUDE_DIRS
  ${CMAKE_SOURCE_DIR}
  ${CMAKE_SOURCE_DIR}/primitives/include
  ${QAST_PLATFORM_INCLUDE_DIRS})

set_property(GLOBAL PROPERTY QAST_PRODUCT_OBJECTS "")
set_property(GLOBAL PROPERTY QAST_PLATFORM_OBJECTS "")
set_property(GLOBAL PROPERTY QAST_PRODUCT_LINK_LIBS "")

# qast_object_library(name SOURCES ... [COMPILE_OPTIONS ...] [LINK_LIBS ...])
# One object library per source folder. Folders under platform/ go into
# libqastplatform.so, every other folder into libqastmedia.so.
function(qast_object_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;COMPILE_OPTIONS;LINK_LIBS" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE qast_flags)
  if(ARG_COMPILE_OPTIONS)
    target_compile_options(${name} PRIVATE ${ARG_COMPILE_OPTIONS})
  endif()
  file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(_rel MATCHES "^platform/")
    target_include_directories(${name} PRIVATE
      ${QAST_PRODUCT_INCLUDE_DIRS} ${QAST_PLATFORM_TESTING_INCLUDE_DIRS})
    set_property(GLOBAL APPEND PROPERTY QAST_PLATFORM_OBJECTS ${name})
    set_property(GLOBAL APPEND PROPERTY QAST_PLATFORM_LINK_LIBS ${ARG_LINK_LIBS})
  else()
    target_include_directories(${name} PRIVATE ${QAST_PRODUCT_INCLUDE_DIRS})
    set_property(GLOBAL APPEND PROPERTY QAST_PRODUCT_OBJECTS ${name})
    set_property(GLOBAL APPEND PROPERTY QAST_PRODUCT_LINK_LIBS ${ARG_LINK_LIBS})
  endif()
endfunction()

# Builds the two shared libraries from the object libraries registered so far.
function(qast_finish_libraries)
  get_property(_platform GLOBAL PROPERTY QAST_PLATFORM_OBJECTS)
  get_property(_platform_libs GLOBAL PROPERTY QAST_PLATFORM_LINK_LIBS)
  get_property(_product GLOBAL PROPERTY QAST_PRODUCT_OBJECTS)
  get_property(_product_libs GLOBAL PROPERTY QAST_PRODUCT_LINK_LIBS)

  add_library(qastplatform SHARED)
  target_link_libraries(qastplatform PRIVATE qast_flags ${_platform} ${_platform_libs})
  # clang keeps the sanitizer runtimes out of shared libraries, so their
  # symbols are only resolved when a program loads them.
  if(NOT QAST_FUZZ)
    target_link_options(qastplatform PRIVATE -Wl,--no-undefined)
  endif()

  add_library(qastmedia SHARED ${QAST_VERSION_SOURCE})
  target_include_directories(qastmedia PRIVATE ${QAST_PRODUCT_INCLUDE_DIRS})
  target_link_libraries(qastmedia
    PRIVATE qast_flags ${_product} ${_product_libs}
    PUBLIC qastplatform)
  # The product needs the platform libraries as it would on the device, even
  # before any of its code calls them.
  target_link_options(qastmedia PRIVATE -Wl,--no-as-needed)
  if(NOT QAST_FUZZ)
    target_link_options(qastmedia PRIVATE -Wl,--no-undefined)
  endif()
  # The primitives' C++ internals stay out of the dynamic table; the C
  # functions and the media classes are the library's interface.
  set(_map ${CMAKE_SOURCE_DIR}/cmake/qastmedia.map)
  target_link_options(qastmedia PRIVATE "-Wl,--version-script=${_map}")
  set_property(TARGET qastmedia APPEND PROPERTY LINK_DEPENDS ${_map})

  # Tests and benchmarks of the primitives link the primitives' objects
  # themselves, so they reach the internals and test seams without the
  # product exporting them. Their C functions then take the place of the
  # library's for the whole program, so the seams act on the code that runs.
  add_library(qast_primitives_objects INTERFACE)
  foreach(obj IN LISTS _product)
    if(obj MATCHES "^primitives_")
      target_sources(qast_primitives_objects INTERFACE $<TARGET_OBJECTS:${obj}>)
    endif()
  endforeach()
  target_link_libraries(qast_primitives_objects INTERFACE ${_product_libs})

  # A product source must never see a test control of the stand-ins.
  foreach(obj IN LISTS _product)
    get_target_property(_dirs ${obj} INCLUDE_DIRECTORIES)
    foreach(d IN LISTS _dirs)
      if(d MATCHES "/testing/")
        message(FATAL_ERROR "product target ${obj} sees the test controls in ${d}")
      endif()
    endforeach()
  endforeach()
endfunction()

# qast_test(name SOURCES ... [LABELS ...] [TIMEOUT s] [LINK_LIBS ...]
#           [FIXTURES_SETUP f] [FIXTURES_REQUIRED f] [RUN_SERIAL])
# A GoogleTest binary, discovered at test time, each case with a timeout so a
# hang fails instead of stalling the run. Every case of a binary with
# FIXTURES_SETUP f runs before any case of a binary that requires f.
# RUN_SERIAL cases run with no other test beside them.
function(qast_test name)
  cmake_parse_arguments(ARG "RUN_SERIAL" "TIMEOUT;FIXTURES_SETUP;FIXTURES_REQUIRED" "SOURCES;LABELS;LINK_LIBS" ${ARGN})
  if(QAST_FUZZ)
    return()
  endif()
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  # A tree that never runs the slow tests does not build their programs.
  if(QAST_SKIP_SLOW_TESTS AND "slow" IN_LIST ARG_LABELS)
    return()
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE qast_flags qast_test_support ${ARG_LINK_LIBS})
  # Set by tests/primitives for every folder below it.
  # The program then holds the only copy of the primitives (the library,
  # needed for nothing else, is not loaded), and exports their C names as
  # the library would, for tests that look them up at run time.
  if(QAST_TEST_LINKS_PRIMITIVES)
    target_link_libraries(${name} PRIVATE qast_primitives_objects)
    set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
    target_link_options(${name} PRIVATE -Wl,--as-needed)
  endif()
  target_include_directories(${name} PRIVATE
    ${QAST_PRODUCT_INCLUDE_DIRS} ${QAST_PLATFORM_TESTING_INCLUDE_DIRS})
  set(_fixtures)
  # With no timings of an earlier run, CTest starts the costliest tests
  # first, so the long sweeps do not trail at the end of a parallel run.
  if("slow" IN_LIST ARG_LABELS)
    list(APPEND _fixtures COST 100)
  endif()
  if(ARG_FIXTURES_SETUP)
    list(APPEND _fixtures FIXTURES_SETUP ${ARG_FIXTURES_SETUP})
  endif()
  if(ARG_FIXTURES_REQUIRED)
    list(APPEND _fixtures FIXTURES_REQUIRED ${ARG_FIXTURES_REQUIRED})
  endif()
  if(ARG_RUN_SERIAL)
    list(APPEND _fixtures RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT} ${_fixtures})
endfunction()

# qast_benchmark(name SOURCES ... [LINK_LIBS ...])
function(qast_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK_LIBS;COMPILE_OPTIONS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE qast_flags qast_primitives_objects qastmedia benchmark::benchmark
    ${ARG_LINK_LIBS})
  target_include_directories(${name} PRIVATE
    ${QAST_PRODUCT_INCLUDE_DIRS} ${QAST_PLATFORM_TESTING_INCLUDE_DIRS})
  if(ARG_COMPILE_OPTIONS)
    target_compile_options(${name} PRIVATE ${ARG_COMPILE_OPTIONS})
  endif()
endfunction()

# qast_fuzz_target(name SOURCES ... [CORPUS dir] [LINK_LIBS ...] [ARGS ...])
# Built in the fuzz preset only; registered as a bounded CTest run. ARGS are
# further libFuzzer flags; a -timeout= among them replaces the default one.
function(qast_fuzz_target name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LINK_LIBS;ARGS" ${ARGN})
  if(NOT QAST_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE qast_flags qastmedia ${ARG_LINK_LIBS})
  target_include_directories(${name} PRIVATE
    ${QAST_PRODUCT_INCLUDE_DIRS} ${QAST_PLATFORM_TESTING_INCLUDE_DIRS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  if(NOT ARG_CORPUS)
    set(ARG_CORPUS ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name})
  endif()
  # New inputs go to the build tree; the seeds in the source tree are only read.
  set(_work ${CMAKE_BINARY_DIR}/fuzz-corpus/${name})
  file(MAKE_DIRECTORY ${_work})
  set(_dirs ${_work})
  if(EXISTS ${ARG_CORPUS})
    list(APPEND _dirs ${ARG_CORPUS})
  endif()
  set(_timeout -timeout=10)
  foreach(_arg IN LISTS ARG_ARGS)
    if(_arg MATCHES "^-timeout=")
      set(_timeout)
    endif()
  endforeach()
  add_test(NAME fuzz.${name}
    COMMAND ${name} -max_total_time=20 ${_timeout} ${ARG_ARGS} ${_dirs})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 120)
  set_property(GLOBAL APPEND PROPERTY QAST_FUZZ_TARGETS ${name})
endfunction()

# Adds every immediate subfolder that has a CMakeLists.txt, in name order, so a
# new test folder needs no edit of its parent.
function(qast_add_subdirectories)
  file(GLOB _children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(child IN LISTS _children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# qast_folder_object_library(name [COMPILE_OPTIONS ...] [LINK_LIBS ...])
# An object library of every .cpp in the current folder and its subfolders,
# so several people can add sources to one folder without touching this
# file. Sources named *_avx.cpp and *_avx2.cpp get the matching instruction
# set flags on top of the folder's own options; nothing else does.
function(qast_folder_object_library name)
  cmake_parse_arguments(ARG "" "" "COMPILE_OPTIONS;LINK_LIBS" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(SORT _sources)
  if(NOT _sources)
    return()
  endif()
  qast_object_library(${name} SOURCES ${_sources}
    COMPILE_OPTIONS ${ARG_COMPILE_OPTIONS} LINK_LIBS ${ARG_LINK_LIBS})
  foreach(src IN LISTS _sources)
    if(src MATCHES "_avx2\\.c(pp)?$")
      set_source_files_properties(${src} TARGET_DIRECTORY ${name}
        PROPERTIES COMPILE_OPTIONS "-mavx2;-mfma;-mbmi;-mbmi2")
    elseif(src MATCHES "_avx\\.c(pp)?$")
      set_source_files_properties(${src} TARGET_DIRECTORY ${name}
        PROPERTIES COMPILE_OPTIONS "-mavx")
    endif()
  endforeach()
endfunction()

# qast_folder_test(name [LABELS ...] [TIMEOUT s] [LINK_LIBS ...])
# One test binary of every .cpp directly in the current folder.
function(qast_folder_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LABELS;LINK_LIBS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(SORT _sources)
  if(_sources)
    set(_extra)
    if(ARG_LABELS)
      list(APPEND _extra LABELS ${ARG_LABELS})
    endif()
    if(ARG_TIMEOUT)
      list(APPEND _extra TIMEOUT ${ARG_TIMEOUT})
    endif()
    qast_test(${name} SOURCES ${_sources} LINK_LIBS ${ARG_LINK_LIBS} ${_extra})
  endif()
endfunction()

# qast_primitives_library(name [ROUNDING_MATH] [KEEP_INTERPOSITION] [COMPILE_OPTIONS ...])
# The object library of one primitives folder. Every folder is built for
# SSE4.1, and its kernels do their own stores, so no loop may become a
# library call. ROUNDING_MATH for folders whose arithmetic runs under the
# caller's rounding mode, so nothing is folded as if round to nearest held;
# KEEP_INTERPOSITION for folders whose exported names a host may replace.
function(qast_primitives_library name)
  cmake_parse_arguments(ARG "ROUNDING_MATH;KEEP_INTERPOSITION" "" "COMPILE_OPTIONS" ${ARGN})
  set(_options -msse4.1
    $<$<CXX_COMPILER_ID:GNU>:-fno-tree-loop-distribute-patterns>
    $<$<CXX_COMPILER_ID:Clang>:-fno-builtin-memcpy>
    $<$<CXX_COMPILER_ID:Clang>:-fno-builtin-memmove>
    $<$<CXX_COMPILER_ID:Clang>:-fno-builtin-memset>)
  if(NOT ARG_KEEP_INTERPOSITION)
    list(APPEND _options -fno-semantic-interposition)
  endif()
  if(ARG_ROUNDING_MATH)
    list(APPEND _options -frounding-math)
  endif()
  qast_folder_object_library(${name} COMPILE_OPTIONS ${_options} ${ARG_COMPILE_OPTIONS})
endfunction()
