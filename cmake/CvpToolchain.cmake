# Compiler flags and build accelerators shared by every target.
add_compile_options(-Wall -Wextra)

# Line tables only: stack traces and gdb keep files and lines, while the build writes and links a
# fraction of the full debug information. Compile options follow the configuration's own -g, so
# this one wins.
if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo" AND NOT CVP_FUZZ)
  add_compile_options(-g1)
endif()

# The test programs' own sources at -O0 instead of the build's -O2: the code under test is in the
# libraries, which keep the build's flags; the tests' own code gains little from optimising and costs
# a third of its compile time (docs/build.md). Empty: the build's own level.
set(CVP_TEST_OPT "-O0" CACHE STRING "Optimisation flag of the test programs' own sources")

# Each test program compiles its sources as one unit, and the libraries marked UNITY theirs in units
# of eight (docs/build.md): the heavy headers are parsed once a unit instead of once a source.
option(CVP_UNITY "Compile test programs and UNITY libraries in units of several sources" ON)

# Precompiled headers for Qt, JSON, HTTP and GoogleTest (cmake/CvpHelpers.cmake).
option(CVP_PCH "Precompile the heavy outside headers" OFF)

find_program(CVP_CCACHE ccache)
if(CVP_CCACHE)
  set(launcher ${CVP_CCACHE})
  if(CVP_PCH)
    # ccache hashes the precompiled header instead of refusing to cache its users.
    set(launcher ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CVP_CCACHE})
  endif()
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

find_program(CVP_MOLD mold)
if(CVP_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

# Programs export their symbols so that stack traces of exceptions and crashes carry names.
add_link_options(-rdynamic)

# The sanitizer build (make sanitize, never CI): every program and test checks its memory use and
# stops at undefined behaviour as it runs.
option(CVP_SANITIZE "build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(CVP_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# The fuzz build instruments every library for coverage and for the address and
# undefined-behaviour checks; only the fuzz targets link libFuzzer's driver.
if(CVP_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "CVP_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ (make fuzz does)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()
