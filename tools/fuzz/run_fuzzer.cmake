# One bounded, repeatable fuzzing run: a fixed seed and number of inputs, a fresh output corpus beside the seeds
# (which are only read), at most two minutes, and a failure for any crash, hang, leak or sanitizer report.
if(NOT MAXLEN)
  set(MAXLEN 4096)
endif()
# Seeds written at build time join the committed ones when there are any for this target.
set(seeds_generated)
if(GENERATED AND IS_DIRECTORY ${GENERATED})
  set(seeds_generated ${GENERATED})
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus)
execute_process(
  COMMAND ${FUZZER} -seed=1 -runs=${RUNS} -max_len=${MAXLEN} -len_control=0 -timeout=10 -max_total_time=120 -rss_limit_mb=4096
          -artifact_prefix=${WORK}/ ${WORK}/corpus ${SEEDS} ${seeds_generated}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${result}); the input is in ${WORK}")
endif()
