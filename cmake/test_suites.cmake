# Run by ctest before the tests: lists a test program's tests and writes one
# ctest test per GoogleTest suite, which runs that suite's cases in one
# process. A process per case spent most of a short test's time starting the
# program and in the leak check at its exit. A failed case is still named in
# the output ("[  FAILED  ] Suite.Case").
#
# The suites named in SPLIT hold cases of a minute or more (whole races,
# thousands of drawn frames): each of their cases is a ctest test of its own,
# named Suite.Case, and these start before the rest, so that a parallel run
# is not left waiting on one long suite at its end.
#
# The suites named in CABINETS start four linked cabinets, each a process
# that must keep its frames and its link in real time (or, likewise, feed a
# sound device in real time beside a race): their tests claim four
# processors, so that a parallel run does not starve them, and start early.
# The suites named in LIGHT_CABINETS do the same with cabinets that draw into
# one pixel and use about half a core together: they claim half the cores
# ctest may use (nproc, which heeds taskset), at most four. On two cores a
# claim of four would hold the whole machine for each of their cases.
#
# The suites named in PACED keep real time with little CPU, as the light
# cabinets do: the tests of both run one at a time, each beside heavier
# tests. Two of them side by side leave a small machine mostly idle.
#
# A program whose cases passed except some that skipped themselves ends with
# 77 (tests/test_main.cpp): ctest lists its test as skipped, not passed.
#
# The suites named in LONG run the whole game through several minutes of
# frames a case: their cases get three times the time limit.
#
# The suites or Suite.Case named in OPTIMISED (* for all) get the label
# "optimised": `make test` runs them against the optimised build too.
#
# Called as kelmor_write_suites(EXE <program> FILE <ctest file> DIR <working
# folder> TIMEOUT <seconds per case> DISCOVERY_TIMEOUT <seconds>
# [SPLIT <suite>...] [CABINETS <suite>...] [LIGHT_CABINETS <suite>...]
# [PACED <suite>...] [LONG <suite>...] [OPTIMISED <suite>...]).

function(kelmor_write_suites)
  cmake_parse_arguments(A "" "EXE;FILE;DIR;TIMEOUT;DISCOVERY_TIMEOUT" "SPLIT;CABINETS;LIGHT_CABINETS;PACED;LONG;OPTIMISED" ${ARGN})
  execute_process(COMMAND "${A_EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${A_DIR}"
    TIMEOUT ${A_DISCOVERY_TIMEOUT}
    OUTPUT_VARIABLE output
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${A_EXE} failed (${result}):\n${output}")
  endif()

  # Suites in the order the program lists them, with their cases.
  string(REPLACE ";" "\\;" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(suites)
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^  ([^ #]+)")
      if(suite STREQUAL "")
        continue()
      endif()
      list(APPEND cases_${suite_id} "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^([^ #]+)\\.( +#.*)?$")
      set(suite "${CMAKE_MATCH_1}")
      string(MAKE_C_IDENTIFIER "${suite}" suite_id)
      if(NOT DEFINED cases_${suite_id})
        list(APPEND suites "${suite}")
        set(cases_${suite_id} "")
      endif()
    else()
      set(suite "")  # gtest_main's "Running main()" line
    endif()
  endforeach()

  set(script "")
  set(claim_needed FALSE)
  foreach(suite IN LISTS suites)
    string(MAKE_C_IDENTIFIER "${suite}" suite_id)
    list(LENGTH cases_${suite_id} count)
    math(EXPR timeout "${A_TIMEOUT} * ${count}")
    list(FIND A_LONG "${suite}" long)
    if(long GREATER -1)
      math(EXPR timeout "${timeout} * 3")
    endif()
    # ctest reads this file with no policies set, so no IN_LIST.
    list(FIND A_SPLIT "${suite}" split)
    list(FIND A_CABINETS "${suite}" cabinets)
    list(FIND A_LIGHT_CABINETS "${suite}" light)
    list(FIND A_PACED "${suite}" paced)
    set(processors "")
    if(cabinets GREATER -1)
      set(processors " PROCESSORS 4")
    elseif(light GREATER -1)
      set(processors " PROCESSORS \${kelmor_light_claim}")
      set(claim_needed TRUE)
    endif()
    if(light GREATER -1 OR paced GREATER -1)
      string(APPEND processors " RESOURCE_LOCK kelmor_paced")
    endif()
    list(FIND A_OPTIMISED "${suite}" optimised)
    list(FIND A_OPTIMISED "*" optimised_all)
    if(optimised_all GREATER -1)
      set(optimised 0)
    endif()
    if(split GREATER -1)
      # Each case keeps the whole suite's time limit: one case is often most
      # of its suite, and a loaded machine runs it many times slower.
      foreach(case IN LISTS cases_${suite_id})
        string(APPEND script
          "add_test([==[${suite}.${case}]==] [==[${A_EXE}]==] [==[--gtest_filter=${suite}.${case}]==])\n"
          "set_tests_properties([==[${suite}.${case}]==] PROPERTIES WORKING_DIRECTORY [==[${A_DIR}]==] "
          "TIMEOUT ${timeout} COST 1000${processors} SKIP_RETURN_CODE 77)\n")
        list(FIND A_OPTIMISED "${suite}.${case}" optimised_case)
        if(optimised GREATER -1 OR optimised_case GREATER -1)
          string(APPEND script "set_tests_properties([==[${suite}.${case}]==] PROPERTIES LABELS optimised)\n")
        endif()
        if(suite MATCHES "^DISABLED_" OR case MATCHES "^DISABLED_")
          string(APPEND script "set_tests_properties([==[${suite}.${case}]==] PROPERTIES DISABLED TRUE)\n")
        endif()
      endforeach()
      continue()
    endif()
    # A suite of cabinets is long too: it starts with the split ones.
    if(cabinets GREATER -1 OR light GREATER -1)
      string(APPEND processors " COST 1000")
    endif()
    string(APPEND script
      "add_test([==[${suite}]==] [==[${A_EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${A_DIR}]==] TIMEOUT ${timeout}${processors} "
      "SKIP_RETURN_CODE 77)\n")
    if(optimised GREATER -1)
      string(APPEND script "set_tests_properties([==[${suite}]==] PROPERTIES LABELS optimised)\n")
    endif()
    if(suite MATCHES "^DISABLED_")
      string(APPEND script "set_tests_properties([==[${suite}]==] PROPERTIES DISABLED TRUE)\n")
    endif()
  endforeach()
  # The light cabinets' claim is worked out each time ctest reads the file:
  # the same build may run on fewer cores.
  set(claim [==[
execute_process(COMMAND nproc OUTPUT_VARIABLE kelmor_cores OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT kelmor_cores MATCHES "^[1-9][0-9]*$")
  set(kelmor_cores 8)
endif()
math(EXPR kelmor_light_claim "${kelmor_cores} / 2")
if(kelmor_light_claim LESS 1)
  set(kelmor_light_claim 1)
elseif(kelmor_light_claim GREATER 4)
  set(kelmor_light_claim 4)
endif()
]==])
  if(claim_needed)
    set(script "${claim}${script}")
  endif()
  file(WRITE "${A_FILE}" "${script}")
endfunction()
