# The release: `cmake --build build --target dist` writes build/dist/
# tazu-<version>.img (a 1.44 MB floppy), tazu-<version>.zip and
# tazu-<version>.lzh, and the files they hold under build/dist/files/.

# The date of this release: the LSM's Entered-date, the time stamp of
# every file on the disk and in the zip, and the volume serial. Change it
# together with the project version.
set(TAZU_RELEASE_DATE 2026-12-20)

find_program(MFORMAT mformat REQUIRED)
find_program(MCOPY mcopy REQUIRED)
find_program(ZIP zip REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(TAZU_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
set(TAZU_DIST_IMAGE ${TAZU_DIST_DIR}/tazu-${PROJECT_VERSION}.img)
set(TAZU_DIST_ZIP ${TAZU_DIST_DIR}/tazu-${PROJECT_VERSION}.zip)
set(TAZU_DIST_LZH ${TAZU_DIST_DIR}/tazu-${PROJECT_VERSION}.lzh)
# The example batch files of the manuals, every file of docs/examples.
file(GLOB example_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/examples/*)

# Everything the packer needs but the programs and the output folder, so
# that the release test can pack a second build the same way.
set(TAZU_DIST_ARGUMENTS
    -DREADME_SOURCE=${PROJECT_SOURCE_DIR}/docs/README.TXT
    -DREADME_JPN_SOURCE=${PROJECT_SOURCE_DIR}/docs/README.JPN.in
    -DLSM_SOURCE=${PROJECT_SOURCE_DIR}/docs/TAZU.LSM
    -DLICENSE_SOURCE=${PROJECT_SOURCE_DIR}/LICENSE
    -DEXAMPLES_DIR=${PROJECT_SOURCE_DIR}/docs/examples
    -DPYTHON=${Python3_EXECUTABLE}
    -DVERSION=${PROJECT_VERSION}
    -DRELEASE_DATE=${TAZU_RELEASE_DATE}
    -DMFORMAT=${MFORMAT} -DMCOPY=${MCOPY} -DZIP=${ZIP})

add_custom_command(
    OUTPUT ${TAZU_DIST_IMAGE} ${TAZU_DIST_ZIP} ${TAZU_DIST_LZH}
    COMMAND ${CMAKE_COMMAND} ${TAZU_DIST_ARGUMENTS}
            -DTAZU_EXE=${TAZU_EXE} -DKOBU_COM=${KOBU_COM} -DOUTPUT_DIR=${TAZU_DIST_DIR}
            -P ${PROJECT_SOURCE_DIR}/cmake/make-dist.cmake
    DEPENDS ${TAZU_EXE} ${KOBU_COM}
            ${PROJECT_SOURCE_DIR}/docs/README.TXT ${PROJECT_SOURCE_DIR}/docs/README.JPN.in
            ${PROJECT_SOURCE_DIR}/docs/TAZU.LSM ${PROJECT_SOURCE_DIR}/LICENSE ${example_sources}
            ${PROJECT_SOURCE_DIR}/cmake/make-dist.cmake ${PROJECT_SOURCE_DIR}/cmake/dos-text.py
            ${PROJECT_SOURCE_DIR}/cmake/make-lzh.py
    COMMENT "Packing the release disk, zip and LZH archive"
    VERBATIM)
add_custom_target(dist DEPENDS ${TAZU_DIST_IMAGE} ${TAZU_DIST_ZIP} ${TAZU_DIST_LZH})
add_dependencies(dist dos_Oz)
