# cvp_add_library(<name> [UNITY] SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
#   A static library of one subsystem. Headers are included by their path from
#   the top of the tree: #include "infrastructure/uSingletonTemplate.h".
#   UNITY (with CVP_UNITY): its sources compile in units of eight, so the names in their
#   anonymous namespaces must differ between the sources (docs/build.md).
function(cvp_add_library name)
  cmake_parse_arguments(A "UNITY" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  if(A_UNITY AND CVP_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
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
  _cvp_test_options(${name})
  target_compile_definitions(${name} PRIVATE
    CVP_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    CVP_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    CVP_BIN_DIR="${PROJECT_BINARY_DIR}/bin")
  _cvp_test_pch(${name})
  set(env "CVP_TEST_LABEL=${A_LABEL}")
  if(A_LABEL STREQUAL "gui")
    set(env "QT_QPA_PLATFORM=offscreen")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${A_LABEL} TIMEOUT ${A_TIMEOUT} ENVIRONMENT "${env}")
endfunction()

# The compile options of test code (CVP_TEST_OPT): the last -O of the command line wins over the
# configuration's own. With CVP_UNITY the sources of a program are one unit, so names in
# anonymous namespaces must differ between the sources of one program.
function(_cvp_test_options target)
  if(CVP_TEST_OPT AND NOT CVP_FUZZ)
    target_compile_options(${target} PRIVATE ${CVP_TEST_OPT})
  endif()
  if(CVP_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    # a source's fixtures in its anonymous namespace are not shared with other units
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# cvp_add_bench(<name> SOURCES ... [DEPS ...])
#   A Google Benchmark program; it joins `cvp_bench_all`, which `make bench` builds (the
#   benchmarks and what they link or start, not the rest of the tree).
function(cvp_add_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  if(NOT TARGET cvp_bench_all)
    add_custom_target(cvp_bench_all)
  endif()
  add_dependencies(cvp_bench_all ${name})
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

# ---------------------------------------------------------------------------
# Precompiled headers
# ---------------------------------------------------------------------------
# With CVP_PCH on, the test programs that use Qt Widgets or nlohmann-json share one
# precompiled header per kind (GoogleTest, the standard containers and that package), made
# once by a small carrier program. Which kind a test gets follows from what it links.
# Libraries and the other tests gain less than the header costs (docs/build.md).

set(CVP_PCH_STD <string> <vector> <map> <memory> <functional>)
set(CVP_PCH_QT <QtCore/QString> <QtCore/QObject> <QtGui/QColor> <QtGui/QPainter> <QtWidgets/QWidget>
  <QtWidgets/QDialog> <QtWidgets/QLabel> <QtWidgets/QPushButton> <QtWidgets/QVBoxLayout> <QtWidgets/QTreeWidget>
  <QtWidgets/QLineEdit>)
set(CVP_PCH_JSON <nlohmann/json.hpp>)
set(CVP_PCH_TEST <gtest/gtest.h>)

# The link names whose usage requirements reach a target's compilation.
function(_cvp_link_closure target out)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    if(TARGET ${t})
      get_target_property(type ${t} TYPE)
      set(links "")
      # The target's own links, then only what its dependencies pass on to their users.
      if(t STREQUAL target AND NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(l ${t} LINK_LIBRARIES)
        if(l)
          list(APPEND links ${l})
        endif()
      endif()
      get_target_property(il ${t} INTERFACE_LINK_LIBRARIES)
      if(il)
        list(APPEND links ${il})
      endif()
      foreach(d IN LISTS links)
        if(NOT d MATCHES "^\\$<|^::@")
          list(APPEND todo ${d})
        endif()
      endforeach()
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The kind of precompiled header a target's links call for: qt (Widgets), qtcore, json, http
# or plain; only qt and json get one. Qt targets compile with -fPIC, the others with -fPIE,
# so each kind needs a carrier of its own.
function(_cvp_pch_kind target out)
  _cvp_link_closure(${target} links)
  set(kind plain)
  if("PkgConfig::HTTPLIB" IN_LIST links)
    set(kind http)
  elseif("Qt6::Widgets" IN_LIST links)
    set(kind qt)
  elseif("Qt6::Core" IN_LIST links)
    set(kind qtcore)
  elseif("nlohmann_json::nlohmann_json" IN_LIST links)
    set(kind json)
  endif()
  set(${out} ${kind} PARENT_SCOPE)
endfunction()

function(_cvp_pch_headers kind test out)
  set(h ${CVP_PCH_STD})
  if(kind STREQUAL "qt")
    list(APPEND h ${CVP_PCH_QT} ${CVP_PCH_JSON})
  elseif(kind STREQUAL "json")
    list(APPEND h ${CVP_PCH_JSON})
  endif()
  if(test)
    list(APPEND h ${CVP_PCH_TEST})
  endif()
  set(${out} ${h} PARENT_SCOPE)
endfunction()

# Test programs of one kind share one precompiled header, made by a small carrier program
# that links what they link (so that its flags and definitions are theirs).
function(_cvp_test_pch name)
  if(NOT CVP_PCH)
    return()
  endif()
  _cvp_pch_kind(${name} kind)
  if(NOT kind STREQUAL "qt" AND NOT kind STREQUAL "json")
    return()
  endif()
  set(carrier cvp_pch_test_${kind})
  if(NOT TARGET ${carrier})
    set(src ${PROJECT_BINARY_DIR}/pch/${carrier}.cpp)
    file(WRITE ${src} "int main() { return 0; }\n")
    add_executable(${carrier} ${src})
    set(packages GTest::gtest Threads::Threads)
    if(kind STREQUAL "qt")
      list(APPEND packages Qt6::Widgets nlohmann_json::nlohmann_json)
    elseif(kind STREQUAL "json")
      list(APPEND packages nlohmann_json::nlohmann_json)
    endif()
    target_link_libraries(${carrier} PRIVATE ${packages})
    _cvp_test_options(${carrier})
    _cvp_pch_headers(${kind} TRUE headers)
    target_precompile_headers(${carrier} PRIVATE ${headers})
  endif()
  target_precompile_headers(${name} REUSE_FROM ${carrier})
endfunction()
