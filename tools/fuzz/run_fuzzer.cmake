# One bounded, repeatable fuzzing run: a fixed seed and number of inputs, a fresh output corpus beside the seeds
# (which are only read), at most two minutes, and a failure for any crash, hang, leak or sanitizer report.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus)
execute_process(
  COMMAND ${FUZZER} -seed=1 -runs=${RUNS} -max_len=4096 -len_control=0 -timeout=10 -max_total_time=120 -rss_limit_mb=4096
          -artifact_prefix=${WORK}/ ${WORK}/corpus ${SEEDS}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${result}); the input is in ${WORK}")
endif()
