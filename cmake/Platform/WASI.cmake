# WebAssembly with the WASI system interface: CMake 3.25 knows no such system,
# so the toolchain file points here. Programs are static modules named .wasm.
set(WASI 1)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
