# Compiler settings shared by every target of the project.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# Results are fixed down to rounding and hashes rely on 32-bit wrap-around:
# no fast-math, no contraction, wrapping signed arithmetic.
set(QUORVEL_WARNINGS -Wall -Wextra -Werror)
set(QUORVEL_CODEGEN -fwrapv -ffp-contract=off -fno-omit-frame-pointer)

string(TOUPPER "${CMAKE_BUILD_TYPE}" _quorvel_bt)
if(_quorvel_bt STREQUAL "RELEASE" OR _quorvel_bt STREQUAL "RELWITHDEBINFO")
  set(QUORVEL_RELEASE ON)
else()
  set(QUORVEL_RELEASE OFF)
endif()

if(QUORVEL_RELEASE)
  option(QUORVEL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
else()
  option(QUORVEL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" ON)
endif()

set(CMAKE_CXX_FLAGS_DEBUG "-O1 -g")
set(CMAKE_C_FLAGS_DEBUG "-O1 -g")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")

# ThreadSanitizer cannot share a build with AddressSanitizer: tools/test-tsan
# makes a build of its own with it.
option(QUORVEL_TSAN "Build with ThreadSanitizer instead of the other sanitizers" OFF)

if(QUORVEL_TSAN)
  add_compile_options(-fsanitize=thread)
  add_link_options(-fsanitize=thread)
elseif(QUORVEL_SANITIZE)
  # GCC's undefined group leaves out float-to-integer conversions; a value
  # read from a file must never reach one out of range unnoticed.
  set(QUORVEL_SANITIZER_FLAGS -fsanitize=address,undefined,float-cast-overflow
                              -fno-sanitize-recover=undefined,float-cast-overflow)
  add_compile_options(${QUORVEL_SANITIZER_FLAGS})
  add_link_options(${QUORVEL_SANITIZER_FLAGS})
endif()

# Applied to the project's own code only (not to third-party headers).
function(quorvel_target_options target)
  target_compile_options(${target} PRIVATE ${QUORVEL_WARNINGS} ${QUORVEL_CODEGEN})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()
