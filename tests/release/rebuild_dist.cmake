# Builds the release a second time from the sources, in another folder, in
# another time zone and under a tight umask, and compares the disk and
# the archives byte for byte with the ones the dist target wrote: the same
# sources must give the same release.
#
# Run in script mode with the packer's arguments plus SOURCE_DIR,
# CHECK_DIR, GENERATOR, DIST_IMAGE, DIST_ZIP and DIST_LZH.

file(REMOVE_RECURSE "${CHECK_DIR}")

# The DOS programs, configured as the host build's dos_Oz step does.
execute_process(
    COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${CHECK_DIR}/dos" -G "${GENERATOR}"
            -DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/dos-i386.cmake -DDOS_OPTIMIZATION=-Oz
    OUTPUT_QUIET
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build "${CHECK_DIR}/dos" OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

execute_process(
    COMMAND ${CMAKE_COMMAND} -E env TZ=Pacific/Kiritimati
            sh -c "umask 077 && exec \"$@\"" sh
            ${CMAKE_COMMAND}
            -DTAZU_EXE=${CHECK_DIR}/dos/TAZU.EXE -DKOBU_COM=${CHECK_DIR}/dos/KOBU.COM
            -DOUTPUT_DIR=${CHECK_DIR}/dist
            -DREADME_SOURCE=${README_SOURCE} -DREADME_JPN_SOURCE=${README_JPN_SOURCE}
            -DLSM_SOURCE=${LSM_SOURCE} -DLICENSE_SOURCE=${LICENSE_SOURCE} -DEXAMPLES_DIR=${EXAMPLES_DIR}
            -DPYTHON=${PYTHON}
            -DVERSION=${VERSION} -DRELEASE_DATE=${RELEASE_DATE}
            -DMFORMAT=${MFORMAT} -DMCOPY=${MCOPY} -DZIP=${ZIP}
            -P ${SOURCE_DIR}/cmake/make-dist.cmake
    COMMAND_ERROR_IS_FATAL ANY)

set(differ "")
foreach(built IN ITEMS "${DIST_IMAGE}" "${DIST_ZIP}" "${DIST_LZH}")
    get_filename_component(name "${built}" NAME)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${built}" "${CHECK_DIR}/dist/${name}"
                    RESULT_VARIABLE result)
    if(result EQUAL 0)
        message(STATUS "${name}: the same bytes from the second build")
    else()
        list(APPEND differ "${name}")
    endif()
endforeach()
if(differ)
    message(FATAL_ERROR "The second build differs: ${differ} (compare ${CHECK_DIR}/dist)")
endif()
