# fluvian_library(NAME SOURCES ... [PUBLIC_LIBS ...] [LIBS ...])
#   a static library of one subsystem. Its headers are included by their path from the
#   top of the tree, which is where the library's users look for them.
#   PUBLIC_LIBS: what the library's own headers include, so its users need it too.
#   LIBS: what only its sources use; still linked into the programs, but its headers
#   and compile settings stay out of the users' view.
function(fluvian_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_LIBS} PRIVATE ${A_LIBS})
endfunction()

# fluvian_test(NAME SOURCES ... [LIBS ...] [LABELS ...] [GUI])
#   a GoogleTest program registered with CTest. Tests run with a private HOME,
#   XDG_CONFIG_HOME and FLUVIAN_HOME under the build tree and Qt offscreen.
#   GUI tests are skipped in builds without the GUI, and link the program's one set of
#   services (fluvian/app) as the program does.
function(fluvian_test name)
  cmake_parse_arguments(A "GUI" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT FLUVIAN_TESTS)
    return()
  endif()
  if(A_GUI AND NOT FLUVIAN_GUI)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} fluvian_testsupport GTest::gtest GTest::gtest_main GTest::gmock)
  if(A_GUI)
    target_link_libraries(${name} PRIVATE fluvian_app_registry)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set(labels ${A_LABELS})
  if(NOT A_GUI)
    list(APPEND labels headless)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set(tmp ${CMAKE_BINARY_DIR}/testtmp/${name})
  set(env "QT_QPA_PLATFORM=offscreen;FLUVIAN_TEST_TMP=${tmp};FLUVIAN_SOURCE_DIR=${FLUVIAN_SOURCE_DIR};FLUVIAN_BINARY_DIR=${CMAKE_BINARY_DIR}")
  if(FLUVIAN_SANITIZE)
    list(APPEND env "LSAN_OPTIONS=suppressions=${FLUVIAN_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0")
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS "${labels}"
    TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "${env}")
endfunction()

# fluvian_fuzz(NAME SOURCES ... [LIBS ...])
#   a libFuzzer target; fuzz/run.sh runs each for a bounded time
function(fluvian_fuzz name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT FLUVIAN_FUZZ)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY FLUVIAN_FUZZ_TARGETS ${name})
endfunction()

# fluvian_bench(NAME SOURCES ... [LIBS ...])
function(fluvian_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT FLUVIAN_BENCH OR FLUVIAN_FUZZ)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
