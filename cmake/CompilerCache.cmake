# Compiles through ccache where it is installed: CI builds the same sources in a dozen
# configurations, and every run of it, or of a tested preset, builds them again. A launcher
# given at configure time is kept (-DCMAKE_CXX_COMPILER_LAUNCHER= builds without one), and
# CCACHE_DISABLE=1 in the environment compiles everything afresh.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM} CACHE STRING "Command that starts the compiler")
endif()
