# One OBJECT library per subsystem folder, so that every static registration
# (services, types, modules, start-up records) reaches the executables.
#
# quorvel_module(NAME folder "folder:sub1,sub2" ...) declares the folders of
# one module. QUORVEL_<NAME>_LINK lists the libraries of that module and of
# every module declared before it: modules depend downward only
# (CORE <- ENGINE <- GUI <- INSTALLER).

set(QUORVEL_ALL_LIBS "")
set(QUORVEL_FOLDERS "")

# Sources of a folder, recursively, without the excluded subfolders or files
# (an exclusion "main" removes "main/" and "main.cpp").
function(quorvel_folder_sources out root folder excludes)
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${root}/${folder}/*.cpp ${root}/${folder}/*.c)
  foreach(_ex IN LISTS excludes)
    list(FILTER _src EXCLUDE REGEX "^${root}/${folder}/${_ex}(/|\\.)")
  endforeach()
  set(${out} ${_src} PARENT_SCOPE)
endfunction()

# "core/files" -> "q_core_files"
function(quorvel_library_name out folder)
  string(REPLACE "/" "_" _n "${folder}")
  set(${out} "q_${_n}" PARENT_SCOPE)
endfunction()

# Splits "folder:a,b" into folder and the list a;b.
function(quorvel_split_spec spec out_folder out_excl)
  string(FIND "${spec}" ":" _colon)
  if(_colon EQUAL -1)
    set(${out_folder} "${spec}" PARENT_SCOPE)
    set(${out_excl} "" PARENT_SCOPE)
  else()
    string(SUBSTRING "${spec}" 0 ${_colon} _f)
    math(EXPR _start "${_colon} + 1")
    string(SUBSTRING "${spec}" ${_start} -1 _e)
    string(REPLACE "," ";" _e "${_e}")
    set(${out_folder} "${_f}" PARENT_SCOPE)
    set(${out_excl} "${_e}" PARENT_SCOPE)
  endif()
endfunction()

# The headers nearly every file of the engine includes, compiled once for all
# libraries but the OS layer's, whose files include the system's headers
# instead. The first library to ask builds them; the others reuse them.
set(QUORVEL_ENGINE_HEADERS <algorithm> <cmath> <cstring> <string> <vector>
    ${PROJECT_SOURCE_DIR}/core/meta/types/declare.h ${PROJECT_SOURCE_DIR}/core/errors/code_guard.h
    ${PROJECT_SOURCE_DIR}/core/memory/memory.h ${PROJECT_SOURCE_DIR}/core/log/console.h
    ${PROJECT_SOURCE_DIR}/core/errors/exception.h ${PROJECT_SOURCE_DIR}/core/modules/service.h)
function(quorvel_engine_headers target)
  if(target STREQUAL "q_os")
    return()
  endif()
  get_property(_owner GLOBAL PROPERTY QUORVEL_ENGINE_HEADERS_OWNER)
  if(_owner)
    target_precompile_headers(${target} REUSE_FROM ${_owner})
  else()
    target_precompile_headers(${target} PRIVATE ${QUORVEL_ENGINE_HEADERS})
    set_property(GLOBAL PROPERTY QUORVEL_ENGINE_HEADERS_OWNER ${target})
  endif()
endfunction()

macro(quorvel_module NAME)
  set(QUORVEL_${NAME}_LIBS "")
  foreach(_spec ${ARGN})
    quorvel_split_spec("${_spec}" _folder _excl)
    quorvel_folder_sources(_src ${PROJECT_SOURCE_DIR} ${_folder} "${_excl}")
    quorvel_library_name(_lib ${_folder})
    list(APPEND QUORVEL_FOLDERS "${_spec}")
    set(QUORVEL_MODULE_OF_${_folder} ${NAME})
    if(_src)
      add_library(${_lib} OBJECT ${_src})
      quorvel_target_options(${_lib})
      target_link_libraries(${_lib} PUBLIC Threads::Threads ZLIB::ZLIB ${CMAKE_DL_LIBS})
      quorvel_engine_headers(${_lib})
      list(APPEND QUORVEL_${NAME}_LIBS ${_lib})
    endif()
  endforeach()
  list(APPEND QUORVEL_ALL_LIBS ${QUORVEL_${NAME}_LIBS})
  set(QUORVEL_${NAME}_LINK ${QUORVEL_ALL_LIBS})
endmacro()

# Links every subsystem library of a module and of the modules below it.
function(quorvel_link_module target module)
  target_link_libraries(${target} PRIVATE ${QUORVEL_${module}_LINK})
endfunction()
