# libFuzzer targets. libFuzzer needs clang while the tree is built with g++, so the fuzzed sources are compiled again
# with clang++ (coverage and sanitizer instrumentation; clang has no GB18030 execution character set, so their
# literals stay UTF-8) and linked by g++ with its sanitizer runtime and the g++-built libraries, which supply the rest.
# Only the check build (sanitizers on) has the runtime the clang-built code reports through.
function(vx_fuzz_target name)
  cmake_parse_arguments(ARG "" "RUNS;SEEDS" "SOURCES;DEPS" ${ARGN})
  find_program(VX_FUZZ_CLANG NAMES clang++-14 clang++)
  file(GLOB libfuzzer /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a)
  if(NOT VX_SANITIZE OR NOT VX_FUZZ_CLANG OR NOT libfuzzer)
    message(STATUS "${name}: no clang++ with libFuzzer or no sanitizers, fuzz target left out")
    return()
  endif()
  list(GET libfuzzer 0 libfuzzer)
  set(objects)
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(stem ${source} NAME_WE)
    set(object ${CMAKE_CURRENT_BINARY_DIR}/${name}.dir/${stem}.o)
    add_custom_command(OUTPUT ${object}
      COMMAND ${VX_FUZZ_CLANG} -std=c++20 -g -O1 -fsanitize=fuzzer-no-link,address,undefined
              -fno-sanitize-recover=all -fno-omit-frame-pointer
              -I${PROJECT_SOURCE_DIR} -I${PROJECT_SOURCE_DIR}/platform -MD -MF ${object}.d -c ${source} -o ${object}
      DEPENDS ${source}
      DEPFILE ${object}.d
      COMMENT "Building ${stem}.cpp with clang++ for ${name}"
      VERBATIM)
    list(APPEND objects ${object})
  endforeach()
  set_source_files_properties(${objects} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  add_executable(${name} ${objects})
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} ${libfuzzer} Threads::Threads)
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${name}> -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${name}.run
            -DSEEDS=${ARG_SEEDS} -DRUNS=${ARG_RUNS} -P ${PROJECT_SOURCE_DIR}/tests/fuzz/run_fuzzer.cmake)
  set_tests_properties(${name} PROPERTIES TIMEOUT 900 ENVIRONMENT
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/platform/testing/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()
