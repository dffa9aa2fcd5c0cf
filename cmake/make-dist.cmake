# Packs the release: a 1.44 MB FAT12 floppy image, a zip and an LZH
# archive, each holding TAZU.EXE, KOBU.COM, README.TXT, README.JPN,
# TAZU.LSM, LICENSE.TXT and the example batch files (every file in
# EXAMPLES_DIR, in the order of their names). Run in script mode:
#
#   cmake -DTAZU_EXE=... -DKOBU_COM=... -DREADME_SOURCE=... -DREADME_JPN_SOURCE=...
#         -DLSM_SOURCE=... -DLICENSE_SOURCE=... -DEXAMPLES_DIR=...
#         -DPYTHON=... -DVERSION=1.0.0 -DRELEASE_DATE=YYYY-MM-DD -DOUTPUT_DIR=...
#         -DMFORMAT=... -DMCOPY=... -DZIP=... -P make-dist.cmake
#
# The same sources give the same bytes: every time stamp is the release
# date, the volume serial is derived from it, the files go in in a fixed
# order, and the tools run in UTC without a user's mtools configuration.

foreach(required TAZU_EXE KOBU_COM README_SOURCE README_JPN_SOURCE LSM_SOURCE LICENSE_SOURCE EXAMPLES_DIR
         PYTHON VERSION RELEASE_DATE OUTPUT_DIR MFORMAT MCOPY ZIP)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "make-dist.cmake needs -D${required}=...")
    endif()
endforeach()
if(NOT RELEASE_DATE MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "RELEASE_DATE must be YYYY-MM-DD, not '${RELEASE_DATE}'")
endif()
set(volume_serial "${CMAKE_MATCH_1}${CMAKE_MATCH_2}${CMAKE_MATCH_3}")

execute_process(COMMAND date -u -d "${RELEASE_DATE} 00:00:00" +%s
                OUTPUT_VARIABLE release_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)

# The texts: README.TXT, TAZU.LSM, LICENSE.TXT and the batch files in
# ASCII, README.JPN in Shift-JIS,
# each with CR LF and at most 80 columns; dos-text.py stops the build on a
# text that breaks the rules rather than ship it.
function(write_dos_text encoding source destination)
    execute_process(
        COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/dos-text.py --encoding ${encoding}
                --version ${VERSION} --date ${RELEASE_DATE} ${source} ${destination}
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${source} cannot go into the release as it stands")
    endif()
endfunction()

set(files_dir "${OUTPUT_DIR}/files")
file(REMOVE_RECURSE "${files_dir}")
file(MAKE_DIRECTORY "${files_dir}")
file(COPY_FILE "${TAZU_EXE}" "${files_dir}/TAZU.EXE")
file(COPY_FILE "${KOBU_COM}" "${files_dir}/KOBU.COM")
write_dos_text(ascii "${README_SOURCE}" "${files_dir}/README.TXT")
write_dos_text(cp932 "${README_JPN_SOURCE}" "${files_dir}/README.JPN")
write_dos_text(ascii "${LSM_SOURCE}" "${files_dir}/TAZU.LSM")
write_dos_text(ascii "${LICENSE_SOURCE}" "${files_dir}/LICENSE.TXT")
file(GLOB examples RELATIVE "${EXAMPLES_DIR}" "${EXAMPLES_DIR}/*")
list(SORT examples)
foreach(example IN LISTS examples)
    write_dos_text(ascii "${EXAMPLES_DIR}/${example}" "${files_dir}/${example}")
endforeach()

# The order in which the files are listed on the disk and in the archives.
set(dist_files TAZU.EXE KOBU.COM README.TXT README.JPN TAZU.LSM LICENSE.TXT ${examples})
foreach(name IN LISTS dist_files)
    # The zip records the Unix mode, and mcopy turns a missing write bit
    # into the read-only attribute: fix both whatever the umask was.
    file(CHMOD "${files_dir}/${name}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    execute_process(COMMAND touch -d "@${release_epoch}" "${files_dir}/${name}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

set(dist_name "tazu-${VERSION}")
set(image "${OUTPUT_DIR}/${dist_name}.img")
set(archive "${OUTPUT_DIR}/${dist_name}.zip")
set(lzh "${OUTPUT_DIR}/${dist_name}.lzh")
file(REMOVE "${image}" "${archive}" "${lzh}")

# mtools stamps the volume label with SOURCE_DATE_EPOCH, and converts
# file times through the local time zone, hence TZ=UTC; MTOOLSRC keeps a
# user's drive definitions out.
set(tool_environment ${CMAKE_COMMAND} -E env TZ=UTC SOURCE_DATE_EPOCH=${release_epoch} MTOOLSRC=/dev/null)

execute_process(
    COMMAND ${tool_environment} ${MFORMAT} -i "${image}" -C -f 1440 -v TAZU -N ${volume_serial} ::
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(
    COMMAND ${tool_environment} ${MCOPY} -i "${image}" -m ${dist_files} ::
    WORKING_DIRECTORY "${files_dir}"
    COMMAND_ERROR_IS_FATAL ANY)

# -X leaves out the Unix extra fields (owner, access times) that would
# differ between machines; the DOS time stamp is the release date in UTC.
execute_process(
    COMMAND ${tool_environment} ${ZIP} -X -q "${archive}" ${dist_files}
    WORKING_DIRECTORY "${files_dir}"
    COMMAND_ERROR_IS_FATAL ANY)

# The LZH archive, as Japanese DOS software is published: the files stored
# as they are (-lh0-), each stamped with the release date.
execute_process(
    COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/make-lzh.py --date ${RELEASE_DATE} "${lzh}" ${dist_files}
    WORKING_DIRECTORY "${files_dir}"
    COMMAND_ERROR_IS_FATAL ANY)

message(STATUS "Release ${VERSION}: ${image}, ${archive}, ${lzh}")
