# Run by ctest, not by the configure step: registers one test per GoogleTest
# suite of an executable, each running the whole suite in one process, and,
# with the label "whole", one test running the executable with no filter.
#
# Starting a sanitizer build of an executable that carries the whole engine
# costs most of a second of processor time; one process per suite keeps
# suites apart from each other while paying that start about a third as
# often as one process per test. A failure names its suite, and the suite's
# output, printed on failure, names each failed test.
#
# Set by the caller: QUORVEL_SUITE_EXECUTABLE, QUORVEL_SUITE_LIST (the file
# of registrations, remade when the executable is newer),
# QUORVEL_SUITE_LOCKED (a regular expression of suites that take the
# resource lock QUORVEL_SUITE_LOCK), QUORVEL_SUITE_TIMEOUT,
# QUORVEL_WHOLE_TIMEOUT.

get_filename_component(_exe_name "${QUORVEL_SUITE_EXECUTABLE}" NAME)
get_filename_component(_exe_dir "${QUORVEL_SUITE_EXECUTABLE}" DIRECTORY)

if(NOT EXISTS "${QUORVEL_SUITE_EXECUTABLE}")
  add_test("${_exe_name}:NOT_BUILT" "${_exe_name}_NOT_BUILT")
  return()
endif()

if(NOT EXISTS "${QUORVEL_SUITE_LIST}" OR "${QUORVEL_SUITE_EXECUTABLE}" IS_NEWER_THAN "${QUORVEL_SUITE_LIST}")
  # ctest runs this without the cmake command at hand: the listing gets its
  # environment from ours, put back afterwards.
  set(_saved_driver "$ENV{SDL_VIDEODRIVER}")
  set(_saved_test "$ENV{QUORVEL_TEST}")
  set(ENV{SDL_VIDEODRIVER} offscreen)
  set(ENV{QUORVEL_TEST} 1)
  execute_process(
    COMMAND "${QUORVEL_SUITE_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${_exe_dir}"
    OUTPUT_VARIABLE _listing
    RESULT_VARIABLE _result
    TIMEOUT 120)
  set(ENV{SDL_VIDEODRIVER} "${_saved_driver}")
  set(ENV{QUORVEL_TEST} "${_saved_test}")
  if(NOT _result EQUAL 0)
    # Registered as the failing listing itself, so the run shows what went
    # wrong.
    add_test("${_exe_name}:LISTING_FAILED" "${QUORVEL_SUITE_EXECUTABLE}" --gtest_list_tests)
    set_tests_properties("${_exe_name}:LISTING_FAILED" PROPERTIES WORKING_DIRECTORY "${_exe_dir}"
                         ENVIRONMENT SDL_VIDEODRIVER=offscreen ENVIRONMENT_MODIFICATION QUORVEL_TEST=set:1)
    return()
  endif()

  set(_script "")
  string(REPLACE "\n" ";" _lines "${_listing}")
  foreach(_line IN LISTS _lines)
    # Suite lines start in the first column and end with "."; typed and
    # parameterised suites carry a comment after it.
    if(_line MATCHES "^([^ #][^ ]*)\\.( *#.*)?$")
      set(_suite "${CMAKE_MATCH_1}")
      if(_suite MATCHES "^DISABLED_" OR _suite MATCHES "/DISABLED_")
        continue()
      endif()
      set(_name "${_exe_name}:${_suite}")
      set(_lock "")
      if(NOT "${QUORVEL_SUITE_LOCKED}" STREQUAL "" AND _suite MATCHES "${QUORVEL_SUITE_LOCKED}")
        # Started first: they run one after the other, so the run ends no
        # sooner than their chain does, while the rest fills the other cores.
        set(_lock "RESOURCE_LOCK ${QUORVEL_SUITE_LOCK} COST 1000")
      endif()
      string(APPEND _script
        "add_test([==[${_name}]==] [==[${QUORVEL_SUITE_EXECUTABLE}]==] [==[--gtest_filter=${_suite}.*]==])\n"
        "set_tests_properties([==[${_name}]==] PROPERTIES WORKING_DIRECTORY [==[${_exe_dir}]==] "
        "TIMEOUT ${QUORVEL_SUITE_TIMEOUT} ENVIRONMENT SDL_VIDEODRIVER=offscreen "
        "ENVIRONMENT_MODIFICATION QUORVEL_TEST=set:1 ${_lock})\n")
    endif()
  endforeach()
  # The whole run: every test in one process, so that a fixture that leaves
  # global state behind fails here and not only in a developer's run.
  set(_whole_lock "")
  if(NOT "${QUORVEL_SUITE_LOCKED}" STREQUAL "")
    set(_whole_lock "RESOURCE_LOCK ${QUORVEL_SUITE_LOCK} COST 1000")
  endif()
  string(APPEND _script
    "add_test([==[${_exe_name}:whole]==] [==[${QUORVEL_SUITE_EXECUTABLE}]==] --gtest_brief=1)\n"
    "set_tests_properties([==[${_exe_name}:whole]==] PROPERTIES WORKING_DIRECTORY [==[${_exe_dir}]==] "
    "TIMEOUT ${QUORVEL_WHOLE_TIMEOUT} LABELS whole ENVIRONMENT SDL_VIDEODRIVER=offscreen "
    "ENVIRONMENT_MODIFICATION QUORVEL_TEST=set:1 ${_whole_lock})\n")
  file(WRITE "${QUORVEL_SUITE_LIST}" "${_script}")
endif()

include("${QUORVEL_SUITE_LIST}")
