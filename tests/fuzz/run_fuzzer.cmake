# A bounded fuzz run of the test suite: one fuzzer for SECONDS seconds
# from the checked-in seeds, then one line that says what it did.
# libFuzzer's own log is shown only when it found something.
#
#   cmake -DFUZZER=... -DNAME=... -DSEEDS=DIR[;DIR...] -DWORK=... [-DDICTIONARY=...] -DSECONDS=...
#         (-DMAX_LEN=N | -DMAX_LEN_FILE=FILE) -P run_fuzzer.cmake

if(MAX_LEN_FILE)
    file(READ ${MAX_LEN_FILE} MAX_LEN)
    string(STRIP "${MAX_LEN}" MAX_LEN)
endif()

set(dictionary)
if(DICTIONARY)
    set(dictionary -dict=${DICTIONARY})
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artefacts)
set(seed_files)
foreach(seeds IN LISTS SEEDS)
    file(GLOB files ${seeds}/*)
    list(APPEND seed_files ${files})
endforeach()
list(LENGTH seed_files seed_count)

execute_process(
    COMMAND ${FUZZER}
        -max_total_time=${SECONDS}
        -max_len=${MAX_LEN}
        ${dictionary}
        -print_final_stats=1
        -artifact_prefix=${WORK}/artefacts/
        ${WORK}/corpus ${SEEDS}
    WORKING_DIRECTORY ${WORK} # what a fuzzer makes for itself goes with the next run
    RESULT_VARIABLE result
    OUTPUT_VARIABLE log
    ERROR_VARIABLE log)

if(NOT result EQUAL 0)
    message("${log}")
    file(GLOB artefacts ${WORK}/artefacts/*)
    message(FATAL_ERROR "fuzz: the ${NAME} fuzzer failed (${result}); the input is kept in ${artefacts}. "
                        "Run it again with: ${FUZZER} ${artefacts}")
endif()

string(REGEX MATCH "stat::number_of_executed_units: +([0-9]+)" _ "${log}")
set(runs ${CMAKE_MATCH_1})
string(REGEX MATCH "stat::average_exec_per_sec: +([0-9]+)" _ "${log}")
set(per_second ${CMAKE_MATCH_1})
string(REGEX MATCH "stat::new_units_added: +([0-9]+)" _ "${log}")
set(new_units ${CMAKE_MATCH_1})
string(REGEX MATCH "Seed: ([0-9]+)" _ "${log}")
set(seed ${CMAKE_MATCH_1})
string(REGEX MATCHALL "cov: [0-9]+ ft: [0-9]+" coverage "${log}")
list(POP_BACK coverage last_coverage)
message("fuzz ${NAME}: ${runs} cases in ${SECONDS} s (${per_second}/s) from ${seed_count} seeds, "
        "${new_units} new inputs kept, ${last_coverage}; seed ${seed}; no rule broken, no sanitizer report")
