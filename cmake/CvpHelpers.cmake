# cvp_add_library(<name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
#   A static library of one subsystem. Headers are included by their path from
#   the top of the tree: #include "infrastructure/uSingletonTemplate.h".
function(cvp_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  set_property(GLOBAL APPEND PROPERTY CVP_LIBRARIES ${name})
endfunction()

# cvp_add_test(<name> LABEL unit|gui|gl|server SOURCES ... [DEPS ...])
#   A GoogleTest program whose cases ctest discovers one by one.
#   gui: Qt runs on the offscreen platform. gl: needs a display; `make test`
#   runs ctest under xvfb-run. server: starts a stand-in on loopback.
function(cvp_add_test name)
  cmake_parse_arguments(A "" "LABEL;TIMEOUT" "SOURCES;DEPS" ${ARGN})
  if(NOT A_LABEL)
    message(FATAL_ERROR "cvp_add_test(${name}): LABEL is required")
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gmock GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    CVP_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    CVP_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    CVP_BIN_DIR="${PROJECT_BINARY_DIR}/bin")
  set(env "CVP_TEST_LABEL=${A_LABEL}")
  if(A_LABEL STREQUAL "gui")
    set(env "QT_QPA_PLATFORM=offscreen")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${A_LABEL} TIMEOUT ${A_TIMEOUT} ENVIRONMENT "${env}")
endfunction()

# cvp_add_bench(<name> SOURCES ... [DEPS ...])
function(cvp_add_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# cvp_add_fuzz(<name> SOURCES ... [DEPS ...])
#   A libFuzzer target (only with CVP_FUZZ): its source defines LLVMFuzzerTestOneInput.
#   The seeds in fuzz/<folder>/corpus/<name>/, when present, are copied beside the program
#   (bin/fuzz/corpus/<name>), and the target joins `cvp_fuzz_all`, which `make fuzz` builds.
function(cvp_add_fuzz name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT CVP_FUZZ)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin/fuzz)
  set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  if(IS_DIRECTORY ${seeds})
    file(COPY ${seeds} DESTINATION ${PROJECT_BINARY_DIR}/bin/fuzz/corpus)
  endif()
  if(NOT TARGET cvp_fuzz_all)
    add_custom_target(cvp_fuzz_all)
  endif()
  add_dependencies(cvp_fuzz_all ${name})
endfunction()

# cvp_write_library_table()
#   Writes <build>/cvp_libraries.txt, one line per library of cvp_add_library: name,
#   source folder, sources and direct links, tab-separated (lists joined by ';'). The
#   layering test checks every library's includes against what it links.
function(cvp_write_library_table)
  get_property(libs GLOBAL PROPERTY CVP_LIBRARIES)
  set(content "")
  foreach(lib IN LISTS libs)
    string(APPEND content "${lib}\t$<TARGET_PROPERTY:${lib},SOURCE_DIR>\t"
      "$<JOIN:$<TARGET_PROPERTY:${lib},SOURCES>,;>\t$<JOIN:$<TARGET_PROPERTY:${lib},LINK_LIBRARIES>,;>\n")
  endforeach()
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/cvp_libraries.txt CONTENT "${content}")
endfunction()
