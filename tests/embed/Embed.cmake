# cmake -DSOURCE=<the tree> -DWORK=<a scratch folder> -DGENERATOR=<generator> -P Embed.cmake
# Writes an outer project that adds the tree as its subdirectory "cvp", configures it, checks that
# the outer project's build type is left as it was (none), that the icon resources of the tree
# found their pictures (a path from the outer project's top finds none) and builds the platform
# library; fails with the step's output when a step fails.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/src)
file(WRITE ${WORK}/src/CMakeLists.txt
"cmake_minimum_required(VERSION 3.25)
project(Outer LANGUAGES C CXX)
add_subdirectory(\"${SOURCE}\" cvp)
")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${WORK}/src -B ${WORK}/build -G ${GENERATOR} -DCVP_BUILD_TESTS=OFF
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring the outer project failed (${rc}):\n${out}")
endif()
file(STRINGS ${WORK}/build/CMakeCache.txt build_type REGEX "^CMAKE_BUILD_TYPE:")
if(NOT build_type MATCHES "^CMAKE_BUILD_TYPE:[A-Z]*=$")
  message(FATAL_ERROR "the tree set the outer project's build type: ${build_type}")
endif()
foreach(qrc IN ITEMS planner/kit/.rcc/cvp_planner_kit_icons.qrc engine/views/.rcc/cvp_view_icons.qrc
                     planner/views/.rcc/cvp_planner_view_icons.qrc)
  set(path ${WORK}/build/cvp/${qrc})
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "the outer build has no ${qrc}")
  endif()
  file(STRINGS ${path} entries REGEX "<file")
  if(NOT entries)
    message(FATAL_ERROR "${qrc} of the outer build lists no picture")
  endif()
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE ".*>(.*)</file>.*" "\\1" picture "${entry}")
    if(NOT EXISTS "${picture}")
      message(FATAL_ERROR "${qrc} of the outer build names ${picture}, which does not exist")
    endif()
  endforeach()
endforeach()
execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${WORK}/build --target cvp_platform -j 2
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building cvp_platform inside the outer project failed (${rc}):\n${out}")
endif()
if(NOT EXISTS ${WORK}/build/cvp/platform/libcvp_platform.a)
  message(FATAL_ERROR "the outer build made no cvp/platform/libcvp_platform.a")
endif()
file(REMOVE_RECURSE ${WORK})
