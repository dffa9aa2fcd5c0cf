# The platform layer's include rule: no file under DIR includes the engine,
# the profiles, the programs, the tools or the tests, which all stand above
# the platform. Run in script mode: cmake -DDIR=... -P platform_includes.cmake
if(NOT IS_DIRECTORY "${DIR}")
    message(FATAL_ERROR "platform_includes.cmake needs -DDIR=<a folder>")
endif()

file(GLOB_RECURSE files RELATIVE "${DIR}" "${DIR}/*")
list(SORT files)
set(found "")
foreach(file IN LISTS files)
    file(STRINGS "${DIR}/${file}" lines
         REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](engine|profiles|programs|tools|tests)/")
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        list(APPEND found "${file}: ${line}")
    endforeach()
endforeach()

list(LENGTH files scanned)
if(scanned EQUAL 0)
    message(FATAL_ERROR "${DIR} holds no files to scan")
endif()
if(found)
    list(JOIN found "\n  " listed)
    message(FATAL_ERROR "the platform layer includes what stands above it:\n  ${listed}")
endif()
message(STATUS "${scanned} files of ${DIR} include nothing above the platform")
