# Compiler flags and build accelerators shared by every target.
add_compile_options(-Wall -Wextra)

find_program(CVP_CCACHE ccache)
if(CVP_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${CVP_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CVP_CCACHE})
endif()

find_program(CVP_MOLD mold)
if(CVP_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

# Programs export their symbols so that stack traces of exceptions and crashes carry names.
add_link_options(-rdynamic)
