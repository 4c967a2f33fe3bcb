# Compiler settings shared by every target of the project.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # The precompiled headers are cached too: their defines and the time macros
  # they never use must not make every use a miss. A precompiled header names
  # the headers it holds by their full paths, so no base folder may make the
  # one of another checkout's build a hit here.
  set(_quorvel_ccache ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros CCACHE_BASEDIR=
                      ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${_quorvel_ccache})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_quorvel_ccache})
endif()

# LLVM's linker, when the machine has it, links the sanitizer builds' large
# executables in a fraction of the default linker's time.
find_program(QUORVEL_LLD ld.lld)
if(QUORVEL_LLD)
  add_link_options(-fuse-ld=lld)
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

# The leak checker sees only blocks of the C runtime's allocator: this mode
# takes the engine heap's blocks from malloc and free and turns off the
# per-thread caches in front of the heap, so that a leak of an engine object
# is reported as one. For sanitizer builds only.
option(QUORVEL_SYSTEM_HEAP "Take the engine heap's blocks from malloc, for the leak checker" OFF)
if(QUORVEL_SYSTEM_HEAP)
  if(NOT QUORVEL_SANITIZE)
    message(FATAL_ERROR "QUORVEL_SYSTEM_HEAP is for sanitizer builds (QUORVEL_SANITIZE=ON)")
  endif()
  # The switch reaches only the sources that read it (core/memory/heap_system.h),
  # so that turning it on rebuilds those alone.
  set_source_files_properties(${PROJECT_SOURCE_DIR}/core/memory/heap.cpp ${PROJECT_SOURCE_DIR}/core/memory/heap_system.cpp
                              ${PROJECT_SOURCE_DIR}/core/memory/memory_cache.cpp
                              PROPERTIES COMPILE_DEFINITIONS QUORVEL_SYSTEM_HEAP)
endif()

# For the installer's executables, which a user waits on to start: with the
# C++ runtime linked in, the dynamic loader has one library fewer to map,
# relocate and bind symbols against. Sanitizer builds keep the shared runtime
# their own runtimes are built against.
function(quorvel_startup_link_options target)
  if(NOT QUORVEL_SANITIZE AND NOT QUORVEL_TSAN)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()

# Applied to the project's own code only (not to third-party headers).
function(quorvel_target_options target)
  target_compile_options(${target} PRIVATE ${QUORVEL_WARNINGS} ${QUORVEL_CODEGEN})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()
