# Shared build helpers.

find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

# Test code is compiled with light optimisation: it builds about a third faster than at -O2 and runs as fast where
# it matters (the libraries under test keep the build type's flags).
set(KVZ_TEST_COMPILE_OPTIONS -Og)

# Every CTest entry's command starts with this runner: the entry gets a home, configuration, data, cache, runtime and
# temporary folder of its own, fresh for each run, and never reaches the account's. An entry declared by hand
# (add_test) starts its command with it too; scripts/test refuses a suite where one does not.
set(KVZ_TEST_RUNNER ${CMAKE_CURRENT_LIST_DIR}/../tests/support/run-test)
get_filename_component(KVZ_TEST_RUNNER ${KVZ_TEST_RUNNER} ABSOLUTE)

# kvz_add_test(<name> LABELS <label>... SOURCES <file>... LIBS <target>... [ENV <VAR=value>...] [OWN_MAIN]
#              [RUNNER <command>])
# One CTest entry per test executable; `gui` tests run on Qt's offscreen platform, `pg` tests get the
# test server's connection data from the environment scripts/test exports. OWN_MAIN: the sources (or a
# linked library) provide main(), e.g. one that creates the application object first. RUNNER: a command that
# prepares more around the test (a display with a window manager) and runs it, inside the entry's own folders.
function(kvz_add_test name)
  cmake_parse_arguments(T "OWN_MAIN" "RUNNER" "LABELS;SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${KVZ_TEST_COMPILE_OPTIONS})
  target_precompile_headers(${name} REUSE_FROM kvz_test_pch)
  target_link_libraries(${name} PRIVATE ${T_LIBS} kvz_test_support GTest::gtest GTest::gmock Threads::Threads)
  if(NOT T_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  add_test(NAME ${name} COMMAND ${KVZ_TEST_RUNNER} ${T_RUNNER} $<TARGET_FILE:${name}> --gtest_color=no)
  set(env "KVZ_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output" ${T_ENV})
  if("gui" IN_LIST T_LABELS)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  # CTest starts the costliest first: the server suites are the slowest, then the windowed ones.
  set(cost 1)
  if("pg" IN_LIST T_LABELS)
    set(cost 100)
  elseif("gui" IN_LIST T_LABELS)
    set(cost 10)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "${env}" TIMEOUT 600 COST ${cost})
endfunction()

# kvz_add_test_objects(<name> SOURCES <file>... LIBS <target>...): code several test executables share (a main, test
# support), compiled once the way the tests are; an executable that names <name> among its LIBS links its objects.
function(kvz_add_test_objects name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} OBJECT ${T_SOURCES})
  # These objects go into executables only: compiled as position-independent executable code, the way the tests are,
  # they can use the tests' precompiled header (the compiler refuses one built for -fPIE in a -fPIC compilation).
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(${name} PRIVATE ${KVZ_TEST_COMPILE_OPTIONS} -fPIE)
  target_precompile_headers(${name} REUSE_FROM kvz_test_pch)
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${T_LIBS} kvz_test_support GTest::gtest GTest::gmock Threads::Threads)
endfunction()

# kvz_add_mode_tests(<prefix> <executable> <gtest filter> [RUNNER <command>]): the same test cases run again in the
# Light and Dark modes the start-up reads from KVZ_THEME, as <prefix>_Light and <prefix>_Dark.
function(kvz_add_mode_tests prefix exe filter)
  cmake_parse_arguments(T "" "RUNNER" "" ${ARGN})
  foreach(mode Light Dark)
    add_test(NAME ${prefix}_${mode}
      COMMAND ${KVZ_TEST_RUNNER} ${T_RUNNER} $<TARGET_FILE:${exe}> --gtest_color=no --gtest_filter=${filter})
    set_tests_properties(${prefix}_${mode} PROPERTIES LABELS gui TIMEOUT 600 ENVIRONMENT
      "KVZ_THEME=${mode};KVZ_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output;QT_QPA_PLATFORM=offscreen")
  endforeach()
endfunction()

# kvz_add_library(<name> <dir>): a static library from <dir>/src/*.cpp with public headers in <dir>/include.
# An empty source folder gives an interface library, so a module can be laid out before its first source.
function(kvz_add_module_library name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/src/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${dir}/include PRIVATE ${dir}/src)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${dir}/include)
  endif()
endfunction()

# Links a module library PUBLIC or INTERFACE, whichever it is.
function(kvz_link name visibility)
  get_target_property(type ${name} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${name} INTERFACE ${ARGN})
  else()
    target_link_libraries(${name} ${visibility} ${ARGN})
  endif()
endfunction()

# kvz_share_library_pch(<pch target> <folder>...): every static library defined under the folders that has no
# precompiled header of its own reuses <pch target>'s.
function(kvz_share_library_pch pch)
  foreach(folder ${ARGN})
    if(NOT EXISTS ${folder}/CMakeLists.txt)
      continue()
    endif()
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      get_target_property(own ${target} PRECOMPILE_HEADERS)
      if(type STREQUAL "STATIC_LIBRARY" AND NOT own)
        target_precompile_headers(${target} REUSE_FROM ${pch})
      endif()
    endforeach()
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    if(subfolders)
      kvz_share_library_pch(${pch} ${subfolders})
    endif()
  endforeach()
endfunction()

# kvz_build_paths(<target> <NAME> <path> [<NAME> <path>...]): the target's sources read each NAME (declared in
# cmake/kvz_build_paths.h) as a `const char*` naming a path of this clone or build folder; <path> may be a generator
# expression such as $<TARGET_FILE:parseragent>. The paths are compiled into one small unit written for the target,
# outside its batches: its other units are then the same in every clone, and the compiler cache filled by one clone
# serves another (CI always builds in a new one).
function(kvz_build_paths target)
  set(names ${ARGN})
  set(definitions "// Written by CMake (kvz_build_paths in cmake/kvz.cmake).\n#include \"kvz_build_paths.h\"\n")
  while(names)
    list(POP_FRONT names name path)
    string(APPEND definitions "const char* const kvz_path_${name} = \"${path}\";\n")
    target_compile_definitions(${target} PRIVATE ${name}=kvz_path_${name})
  endwhile()
  set(unit ${CMAKE_CURRENT_BINARY_DIR}/${target}_build_paths.cpp)
  file(GENERATE OUTPUT ${unit} CONTENT "${definitions}")
  target_sources(${target} PRIVATE ${unit})
  set_source_files_properties(${unit} TARGET_DIRECTORY ${target} PROPERTIES
    SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON GENERATED ON)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake)
endfunction()
