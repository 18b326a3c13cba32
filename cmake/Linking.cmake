# How the programs are built and linked: hardened, as static position-independent
# executables where the toolchain can link them, else static, else dynamic; and
# with single-precision arithmetic rounded as the programs need it.
include(CheckCXXSourceCompiles)

# WebAssembly modules are optimised once more, as a whole, by binaryen's wasm-opt, but for one
# thing: wasm-opt puts every function that has one caller inline, which would put back into main the
# passes that the programs keep apart (see "passes apart" in them); only small ones go inline here.
function(set_wasm_optimising program)
  add_custom_command(TARGET ${program} POST_BUILD
    COMMAND ${WASM_OPT} -O3 --one-caller-inline-max-function-size=20 $<TARGET_FILE:${program}>
      -o $<TARGET_FILE:${program}>
    VERBATIM)
endfunction()

function(set_program_linking target)
  if(WASI)
    # WebAssembly keeps return addresses and code out of the program's memory, so the ELF and
    # Windows hardening below has no counterpart, and a module is always linked whole. Its stack
    # has no guard: placed after the static data, as by default, an overflow would silently
    # overwrite them; placed first, it runs off the start of memory and traps. Its size is the
    # linker's default, written out because every program is tested with it. Stripped, a module
    # loses the debugging sections of the C++ library, four fifths of its size.
    target_link_options(${target} INTERFACE LINKER:--stack-first LINKER:-z,stack-size=65536 LINKER:--strip-all)
    # clang runs binaryen's wasm-opt after an optimised link, with options of its own; the last -O
    # on the link line makes it a plain link, and wasm-opt runs after it as set_wasm_optimising says.
    target_link_options(${target} INTERFACE -O0)
    set_single_precision_rounding(${target})
    return()
  endif()
  # Relocations resolved and made read-only at start-up on ELF; address-space
  # randomisation and no executable data on Windows.
  if(WIN32)
    target_link_options(${target} INTERFACE LINKER:--dynamicbase LINKER:--nxcompat LINKER:--high-entropy-va)
  else()
    target_link_options(${target} INTERFACE LINKER:-z,relro LINKER:-z,now)
    set_target_properties(${target} PROPERTIES INTERFACE_POSITION_INDEPENDENT_CODE ON)
  endif()
  # Buffer checks where the compiler can prove sizes (they need optimisation).
  target_compile_options(${target} INTERFACE -fstack-protector-strong
    $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
  if(MINGW)
    target_link_libraries(${target} INTERFACE ssp) # where mingw-w64 keeps both checks
  endif()

  if(PROGRAMS_WITH_LIBCXX)
    target_compile_options(${target} INTERFACE -stdlib=libc++)
    target_link_options(${target} INTERFACE -stdlib=libc++)
  endif()

  set_single_precision_rounding(${target})

  if(NOT LINK_STATIC OR ENABLE_SANITIZERS)
    message(STATUS "The programs are linked dynamically")
    return()
  endif()
  # A dynamically linked program spends most of a short run loading the C++
  # library; a static PIE starts as fast as a static program and keeps address
  # space randomisation. Some toolchains (Debian's for s390x, mingw-w64) link
  # only a plain static program.
  set(CMAKE_REQUIRED_FLAGS "-fPIE")
  if(PROGRAMS_WITH_LIBCXX)
    string(APPEND CMAKE_REQUIRED_FLAGS " -stdlib=libc++")
    set(CMAKE_REQUIRED_LINK_OPTIONS -stdlib=libc++)
  endif()
  set(program "#include <iostream>\nint main() { std::cout << 1; }")
  if(NOT WIN32) # a Windows program is relocatable anyway
    set(CMAKE_REQUIRED_LINK_OPTIONS ${CMAKE_REQUIRED_LINK_OPTIONS} -static-pie)
    check_cxx_source_compiles("${program}" STATIC_PIE_LINKS)
    if(STATIC_PIE_LINKS)
      message(STATUS "The programs are linked as static position-independent executables")
      target_link_options(${target} INTERFACE -static-pie)
      return()
    endif()
    list(REMOVE_ITEM CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
  endif()
  list(APPEND CMAKE_REQUIRED_LINK_OPTIONS -static)
  check_cxx_source_compiles("${program}" STATIC_LINKS)
  if(STATIC_LINKS)
    message(STATUS "The programs are linked statically, not as position-independent executables")
    target_link_options(${target} INTERFACE -static)
  else()
    message(STATUS "The toolchain cannot link statically: the programs are linked dynamically")
  endif()
endfunction()

# Every single-precision result the programs store must be rounded to single
# precision. Where float arithmetic is carried out in wider registers (the x87
# unit of i686, FLT_EVAL_METHOD 2), results keep excess precision and print
# otherwise; SSE arithmetic rounds each one. Configure fails rather than build
# programs that would round otherwise.
function(set_single_precision_rounding target)
  set(check "#include <cfloat>\n#if FLT_EVAL_METHOD != 0\n#error wider\n#endif\nint main() {}")
  check_cxx_source_compiles("${check}" FLOAT_ARITHMETIC_IS_SINGLE)
  if(FLOAT_ARITHMETIC_IS_SINGLE)
    return()
  endif()
  set(CMAKE_REQUIRED_FLAGS "-msse2 -mfpmath=sse")
  check_cxx_source_compiles("${check}" FLOAT_ARITHMETIC_IS_SINGLE_WITH_SSE)
  if(NOT FLOAT_ARITHMETIC_IS_SINGLE_WITH_SSE)
    message(FATAL_ERROR "This compiler evaluates float arithmetic in a wider type, and SSE cannot change that")
  endif()
  message(STATUS "Float arithmetic is done in SSE registers, rounded to single precision")
  target_compile_options(${target} INTERFACE -msse2 -mfpmath=sse)
endfunction()
