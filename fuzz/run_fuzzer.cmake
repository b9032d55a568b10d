# Runs one fuzz target for SECONDS on a scratch corpus seeded from SEEDS.
# A crash, or one input running past INPUT_SECONDS (10 when not given),
# fails the test; libFuzzer writes the input as crash-* or timeout-* into WORK.
if(NOT DEFINED INPUT_SECONDS)
  set(INPUT_SECONDS 10)
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus)
if(EXISTS ${SEEDS})
  file(COPY ${SEEDS}/ DESTINATION ${WORK}/corpus)
endif()
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=${INPUT_SECONDS} -rss_limit_mb=2048
          -print_final_stats=1 -artifact_prefix=${WORK}/ ${WORK}/corpus
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fuzzer ${FUZZER} failed (${rc}); the input is in ${WORK}")
endif()
