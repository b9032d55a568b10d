# Shared build rules: warnings, sanitizers and the one-library-per-folder
# convention. A folder's CMakeLists.txt calls tln_library() and, for its
# tests, tln_tests(); both take their sources by glob so that adding a file
# needs no edit here.

find_package(Threads REQUIRED)
find_package(GTest REQUIRED)

add_library(tln_options INTERFACE)
target_compile_options(tln_options INTERFACE -Wall -Wextra -fno-exceptions)
target_include_directories(tln_options INTERFACE ${PROJECT_SOURCE_DIR})
target_link_libraries(tln_options INTERFACE Threads::Threads ${CMAKE_DL_LIBS})
# Exported symbols let the crash report name the functions of its frames.
target_link_options(tln_options INTERFACE -rdynamic)
# The position-independent executables' relocations packed (glibc 2.36 reads
# them): the sanitizers' descriptors of every global and check made them a
# third of a sanitized test binary.
target_link_options(tln_options INTERFACE LINKER:-z,pack-relative-relocs)

# Static libraries are thin archives: they name their objects instead of
# holding a second copy of them.
foreach(lang C CXX)
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()

# Sanitized and fuzz builds carry line tables only (-g1, last on the line, so
# it wins over the build type's -g): their reports need functions, files and
# lines, nothing more, and full debug information tripled the size of
# scripts/test's four builds, which outgrew the free disk of a CI machine.
# ThreadSanitizer cannot share a build with AddressSanitizer; its build
# (build/tsan in scripts/test) runs only the tests that start threads.
option(TLN_SANITIZE_THREAD "Build with ThreadSanitizer" OFF)
if(TLN_SANITIZE_THREAD)
  if(TLN_SANITIZE OR TLN_FUZZ)
    message(FATAL_ERROR "TLN_SANITIZE_THREAD does not combine with TLN_SANITIZE or TLN_FUZZ")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g1)
  add_link_options(-fsanitize=thread)
endif()
if(TLN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -g1)
  add_link_options(-fsanitize=address,undefined)
endif()
if(TLN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TLN_FUZZ needs clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g1)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(TLN_FUZZING=1)
endif()

# Every library, in the order it was declared; the program, the benchmarks
# and the fuzz targets link them all.
set_property(GLOBAL PROPERTY TLN_LIBRARIES "")

# tln_library(<name> [DEPS <targets>...] [EXCLUDE <subfolders>...])
# Builds every *.cpp below the calling folder (tests/ and the EXCLUDE
# subfolders, which hold libraries of their own, left out) into the static
# library <name>.
function(tln_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/tests/")
  foreach(sub ${ARG_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${sub}/")
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC tln_options ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY TLN_LIBRARIES ${name})
endfunction()

# tln_tests(<library> [DEPS <targets>...] [RUNS <gtest filter>])
# One GoogleTest binary <library>_tests from tests/*.cpp of the calling folder.
# Helper programs a test starts live in tests/helpers/<name>.cpp and are built
# as <library>_<name>; the tests find them through TLN_TEST_HELPER_DIR.
# The tests RUNS matches are whole runs of the program that take many
# seconds: labelled autotest beside the self-test's runs, in the release
# pass only (the sanitized builds leave them out).
function(tln_tests lib)
  if(NOT TLN_TESTS OR NOT TARGET ${lib})
    return()
  endif()
  cmake_parse_arguments(ARG "" "RUNS" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${lib}_tests ${srcs})
  target_link_libraries(${lib}_tests PRIVATE ${lib} ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${lib}_tests PRIVATE
    TLN_TEST_HELPER_DIR="${CMAKE_CURRENT_BINARY_DIR}"
    TLN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/helpers/*.cpp)
  foreach(h ${helpers})
    get_filename_component(hname ${h} NAME_WE)
    add_executable(${lib}_${hname} ${h})
    target_link_libraries(${lib}_${hname} PRIVATE ${lib} ${ARG_DEPS})
    add_dependencies(${lib}_tests ${lib}_${hname})
  endforeach()
  if(NOT ARG_RUNS)
    gtest_discover_tests(${lib}_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
    return()
  endif()
  gtest_discover_tests(${lib}_tests DISCOVERY_TIMEOUT 60 TEST_FILTER "-${ARG_RUNS}"
    PROPERTIES LABELS unit)
  if(NOT TLN_SANITIZE AND NOT TLN_SANITIZE_THREAD)
    gtest_discover_tests(${lib}_tests DISCOVERY_TIMEOUT 60 TEST_FILTER "${ARG_RUNS}"
      PROPERTIES LABELS autotest TIMEOUT 300)
  endif()
endfunction()

include(GoogleTest)
