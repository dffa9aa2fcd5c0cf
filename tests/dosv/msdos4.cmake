# MS-DOS 4.00 on QEMU's PC (tools/dosv/lib/qemu-session.js), measured and
# compared as DOSBox and DOSBox-X are. Its system files are not in the
# project: the user builds them from Microsoft's published source and
# names their folder (docs/testing.md, MS-DOS 4.00 on QEMU), with
# -DTAZU_MSDOS4_FILES=DIR or TAZU_MSDOS4_FILES=DIR when the tests run.
# Without them each test says how to provide them and is skipped (exit
# status 77). The label `msdos4` is left out of both presets, so CI,
# which has neither the files nor a way to fetch them, never runs them:
# `ctest --test-dir build -L msdos4` does.
set(TAZU_MSDOS4_FILES "$ENV{TAZU_MSDOS4_FILES}" CACHE PATH
    "the folder of MS-DOS 4.00's IO.SYS, MSDOS.SYS, COMMAND.COM and MSBOOT.BIN, for the tests labelled msdos4")
set(TAZU_MSDOS4_RANDOM_SEED 1 CACHE STRING "the seed of msdos4_random's command lines")
if(TAZU_MSDOS4_FILES)
    set(msdos4_files --msdos4-files ${TAZU_MSDOS4_FILES})
else()
    set(msdos4_files)
endif()

# tools/machines/msdos4-qemu.json is what measuring MS-DOS 4.00 again gives,
# byte for byte: a QEMU session for each state, about a minute each.
add_test(NAME measure_msdos4
    COMMAND ${NODE_EXECUTABLE} ${dosv_tools}/measure.js --dos msdos4 ${msdos4_files}
            --tazu ${TAZU_EXE} --probe ${PROBE_COM} --out ${probe_dumps}/msdos4.dump
            --machine ${PROJECT_SOURCE_DIR}/tools/machines/msdos4-qemu.json
            --writer $<TARGET_FILE:machine_writer> --check)
# pcsim's registers against MS-DOS 4.00's after every service in every state.
add_test(NAME probe_registers_msdos4
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/probe-registers-msdos4 ${NODE_EXECUTABLE} ${dosv_tools}/measure.js
            ${TAZU_EXE} ${PROBE_COM} ${probe_dumps}/msdos4-F.dump $<TARGET_FILE:probe_registers_tests>
            ${PROJECT_SOURCE_DIR}/tools/machines/msdos4-qemu.json ${TAZU_MSDOS4_FILES})
# Seeded random command lines on MS-DOS 4.00 against pcsim on
# msdos4-qemu.json: 400 runs in four sessions (a session's files must fit
# the floppy's root folder, so 100 runs each).
add_test(NAME msdos4_random
    COMMAND ${NODE_EXECUTABLE} ${dosv_tools}/dos-random.js --dos msdos4 ${msdos4_files}
            --tazu ${TAZU_EXE} --kobu ${KOBU_COM} --pcsim $<TARGET_FILE:pcsim>
            --machine ${PROJECT_SOURCE_DIR}/tools/machines/msdos4-qemu.json
            --words ${TAZU_COMMAND_WORDS_JSON}
            --seed ${TAZU_MSDOS4_RANDOM_SEED} --sessions 4 --commands 100)
# Seeded random batch files on MS-DOS 4.00 against pcsim on msdos4-qemu.json:
# 100 in two sessions (three root entries each, the floppy's root holds 224).
add_test(NAME msdos4_batch_random
    COMMAND ${NODE_EXECUTABLE} ${dosv_tools}/batch-random.js --dos msdos4 ${msdos4_files}
            --tazu ${TAZU_EXE} --kobu ${KOBU_COM} --pcsim $<TARGET_FILE:pcsim> --machine msdos4-qemu
            --words ${TAZU_COMMAND_WORDS_JSON}
            --seed ${TAZU_MSDOS4_RANDOM_SEED} --sessions 2 --batches 50)
# tests/dos/BATSCRN.BAT on MS-DOS 4.00 against pcsim on msdos4-qemu.json:
# the screen and the files it leaves (tools/dosv/batch-screen.js).
add_test(NAME msdos4_batch_screen
    COMMAND ${NODE_EXECUTABLE} ${dosv_tools}/batch-screen.js --dos msdos4 ${msdos4_files}
            --tazu ${TAZU_EXE} --kobu ${KOBU_COM} --probe ${PROBE_COM} --pcsim $<TARGET_FILE:pcsim>
            --machine msdos4-qemu)
set_tests_properties(measure_msdos4 probe_registers_msdos4 msdos4_random msdos4_batch_random msdos4_batch_screen PROPERTIES
    LABELS msdos4 SKIP_RETURN_CODE 77 TIMEOUT 1800)

# The DOSBox suite's steps (tests/dosbox/dosbox_steps.cpp) and its batch
# lines on MS-DOS 4.00, against pcsim on msdos4-qemu.json: one QEMU session
# for all of them, then every case, in one test. Where a step's
# hand-written expectation is DOSBox's own, MS-DOS 4.00's measured one
# (msdos4_expectations) takes its place.
set(dosbox_suite ${PROJECT_SOURCE_DIR}/tests/dosbox)
add_executable(msdos4_steps_tests ${dosbox_suite}/dosbox_test.cpp ${dosbox_suite}/dosbox_steps.cpp
               ${dosbox_suite}/dosbox_session.cpp ${dosbox_suite}/process.cpp ${dosbox_suite}/side_by_side.cpp)
target_link_libraries(msdos4_steps_tests PRIVATE test_cases GTest::gtest nlohmann_json::nlohmann_json)
target_compile_definitions(msdos4_steps_tests PRIVATE
    TAZU_STEPS_ON_MSDOS4
    TAZU_EXE_PATH="${TAZU_EXE}"
    KOBU_COM_PATH="${KOBU_COM}"
    PROBE_COM_PATH="${PROBE_COM}"
    DOS_FILES_DIR="${PROJECT_SOURCE_DIR}/tests/dos"
    ERRLVL_BAT_PATH="${TAZU_ERRLVL_BAT}"
    PCSIM_PATH="$<TARGET_FILE:pcsim>"
    DOSBOX_MACHINE="${PROJECT_SOURCE_DIR}/tools/machines/msdos4-qemu.json"
    DOSBOX_RESULTS="${CMAKE_CURRENT_BINARY_DIR}/msdos4-steps")
add_dependencies(msdos4_steps_tests probe dos_Oz pcsim errlvl_bat)
add_test(NAME msdos4_steps
    COMMAND msdos4_steps_tests --node ${NODE_EXECUTABLE} --runner ${dosv_tools}/msdos4-run.js ${msdos4_files})
set_tests_properties(msdos4_steps PROPERTIES LABELS msdos4 SKIP_RETURN_CODE 77 TIMEOUT 900)

# The DOS/V suite's sessions (tools/dosv/dosv-suite.js) on MS-DOS 4.00,
# one test a session as `dosv-suite.js --dos msdos4 --list` names them,
# against pcsim on msdos4-qemu.json.
execute_process(COMMAND ${NODE_EXECUTABLE} ${dosv_tools}/dosv-suite.js --dos msdos4 --list
                OUTPUT_VARIABLE msdos4_sessions COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "\n$" "" msdos4_sessions "${msdos4_sessions}")
string(REPLACE "\n" ";" msdos4_sessions "${msdos4_sessions}")
foreach(session IN LISTS msdos4_sessions)
    add_test(NAME msdos4_dosv_${session}
        COMMAND ${NODE_EXECUTABLE} ${dosv_tools}/dosv-suite.js --dos msdos4 ${msdos4_files}
                --tazu ${TAZU_EXE} --kobu ${KOBU_COM} --probe ${PROBE_COM}
                --pcsim $<TARGET_FILE:pcsim>
                --machine ${PROJECT_SOURCE_DIR}/tools/machines/msdos4-qemu.json
                ${session})
    set_tests_properties(msdos4_dosv_${session} PROPERTIES LABELS msdos4 SKIP_RETURN_CODE 77 TIMEOUT 600)
endforeach()

# The release's example batch files and the manuals' command lines on
# MS-DOS 4.00 (tests/release/run-batch-examples msdos4), one QEMU session a
# scenario, and pcsim's prediction of each on msdos4-qemu.json; the
# scenarios that need KEYB are left out there (the script says why).
add_test(NAME release_batch_examples_msdos4
    COMMAND ${PROJECT_SOURCE_DIR}/tests/release/run-batch-examples msdos4 ${TAZU_DIST_IMAGE}
            ${TAZU_DIST_DIR}/files/README.TXT ${TAZU_DIST_DIR}/files/README.JPN
            ${CMAKE_BINARY_DIR}/release-examples-msdos4
            ${NODE_EXECUTABLE} ${dosv_tools}/msdos4-run.js $<TARGET_FILE:pcsim> ${TAZU_MSDOS4_FILES})
set_tests_properties(release_batch_examples_msdos4 PROPERTIES
    LABELS "msdos4;release" FIXTURES_REQUIRED release_dist SKIP_RETURN_CODE 77 TIMEOUT 900)
