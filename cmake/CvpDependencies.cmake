# Third-party libraries, found once for the whole tree. A subsystem links the
# imported targets it needs; nothing here is linked by default.
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets OpenGL OpenGLWidgets PrintSupport Test)
find_package(OpenGL REQUIRED)
if(NOT TARGET OpenGL::GLU)
  message(FATAL_ERROR "GLU not found (libglu1-mesa-dev)")
endif()
# Vector export of views (libgl2ps-dev has no CMake or pkg-config file).
find_path(GL2PS_INCLUDE_DIR gl2ps.h)
find_library(GL2PS_LIBRARY gl2ps)
if(NOT GL2PS_INCLUDE_DIR OR NOT GL2PS_LIBRARY)
  message(FATAL_ERROR "GL2PS not found (libgl2ps-dev)")
endif()
add_library(GL2PS::GL2PS UNKNOWN IMPORTED)
set_target_properties(GL2PS::GL2PS PROPERTIES IMPORTED_LOCATION "${GL2PS_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${GL2PS_INCLUDE_DIR}")
find_package(JPEG REQUIRED)
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)

pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
# Whole-buffer inflate of drawing files (zlib streams).
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)

# Debian ships cpp-httplib compiled, with OpenSSL and zlib support switched on.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

find_library(GL2PS_LIBRARY gl2ps REQUIRED)
find_path(GL2PS_INCLUDE_DIR gl2ps.h REQUIRED)
add_library(cvp_gl2ps INTERFACE)
target_link_libraries(cvp_gl2ps INTERFACE ${GL2PS_LIBRARY})
target_include_directories(cvp_gl2ps INTERFACE ${GL2PS_INCLUDE_DIR})

if(CVP_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(CVP_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
