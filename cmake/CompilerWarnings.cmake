# The warnings every target of the project is built with, chosen per compiler.
function(set_project_warnings target as_errors)
  set(common
    -Wall -Wextra -Wpedantic
    -Wconversion -Wsign-conversion -Wshadow -Wdouble-promotion
    -Wold-style-cast -Wcast-qual -Wcast-align -Wnull-dereference
    -Wformat=2 -Wimplicit-fallthrough -Wundef -Wnon-virtual-dtor)
  set(gcc -Wduplicated-cond -Wduplicated-branches -Wlogical-op -Wuseless-cast)
  set(clang -Wshorten-64-to-32 -Wunreachable-code -Wextra-semi)
  target_compile_options(${target} INTERFACE
    ${common}
    $<$<CXX_COMPILER_ID:GNU>:${gcc}>
    $<$<CXX_COMPILER_ID:Clang,AppleClang>:${clang}>
    $<$<BOOL:${as_errors}>:-Werror>)
endfunction()
