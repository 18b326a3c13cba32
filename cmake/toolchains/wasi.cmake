# Debian's clang for WebAssembly with the WASI system interface (preview 1), on
# wasi-libc and LLVM's libc++; the programs run under Node's WASI by the
# project's launcher.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/..)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CROSSCOMPILING_EMULATOR node ${CMAKE_CURRENT_LIST_DIR}/../../tools/wasi-run.mjs)
# binaryen's wasm-opt optimises each linked module as a whole (cmake/Linking.cmake):
# the modules come out a seventh smaller. It is required, so that every build of a
# commit gives the same modules.
find_program(WASM_OPT wasm-opt REQUIRED)
