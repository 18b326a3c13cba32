# How the programs are linked: hardened, and as static position-independent
# executables where the toolchain can build them.
include(CheckCXXSourceCompiles)

function(set_program_linking target)
  # Relocations are resolved and made read-only at start-up.
  target_link_options(${target} INTERFACE LINKER:-z,relro LINKER:-z,now)
  # Buffer checks where the compiler can prove sizes (they need optimisation).
  target_compile_options(${target} INTERFACE -fstack-protector-strong
    $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
  set_target_properties(${target} PROPERTIES INTERFACE_POSITION_INDEPENDENT_CODE ON)

  if(PROGRAMS_WITH_LIBCXX)
    target_compile_options(${target} INTERFACE -stdlib=libc++)
    target_link_options(${target} INTERFACE -stdlib=libc++)
  endif()

  if(NOT LINK_STATIC OR ENABLE_SANITIZERS)
    message(STATUS "The programs are linked dynamically")
    return()
  endif()
  # A dynamically linked program spends most of a short run loading the C++
  # library; a static PIE starts as fast as a static program and keeps address
  # space randomisation.
  set(CMAKE_REQUIRED_FLAGS "-fPIE")
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
  if(PROGRAMS_WITH_LIBCXX)
    string(APPEND CMAKE_REQUIRED_FLAGS " -stdlib=libc++")
    list(APPEND CMAKE_REQUIRED_LINK_OPTIONS -stdlib=libc++)
  endif()
  check_cxx_source_compiles("#include <iostream>\nint main() { std::cout << 1; }" STATIC_PIE_LINKS)
  if(STATIC_PIE_LINKS)
    message(STATUS "The programs are linked as static position-independent executables")
    target_link_options(${target} INTERFACE -static-pie)
  else()
    message(STATUS "The toolchain cannot link a static PIE here: the programs are linked dynamically")
  endif()
endfunction()
