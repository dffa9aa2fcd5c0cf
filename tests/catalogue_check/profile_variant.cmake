# Compiles a copy of a profile with one change to its catalogue and says
# whether it compiled; the test around it expects what the change must
# give. Run as:
#   cmake -DCOMPILER=clang++ -DSOURCE_DIR=<repository> -DPROFILE=kobu_profile
#         -DCHANGE=<none|leave_out|twice|replace> -DWORK=<folder> -P profile_variant.cmake
# leave_out drops MSG_USAGE's entry, twice gives it a second time, and
# replace names MSG_BANNER in MSG_USAGE's place, so that the count of
# entries is right but one role is missing and another doubled.
file(READ ${SOURCE_DIR}/profiles/${PROFILE}.h text)
string(REGEX MATCH "\n[ ]*{MSG_USAGE, [^\n]*" usage_entry "${text}")
if(NOT usage_entry)
    message(FATAL_ERROR "no entry for MSG_USAGE in profiles/${PROFILE}.h")
endif()
if(CHANGE STREQUAL "leave_out")
    string(REPLACE "${usage_entry}" "" text "${text}")
elseif(CHANGE STREQUAL "twice")
    string(REPLACE "${usage_entry}" "${usage_entry}${usage_entry}" text "${text}")
elseif(CHANGE STREQUAL "replace")
    string(REPLACE "{MSG_USAGE, " "{MSG_BANNER, " changed_entry "${usage_entry}")
    string(REPLACE "${usage_entry}" "${changed_entry}" text "${text}")
elseif(NOT CHANGE STREQUAL "none")
    message(FATAL_ERROR "unknown CHANGE ${CHANGE}")
endif()
file(MAKE_DIRECTORY ${WORK}/profiles)
file(WRITE ${WORK}/profiles/${PROFILE}.h "${text}")
file(WRITE ${WORK}/uses_profile.cpp "#include \"profiles/${PROFILE}.h\"\nconst BuildProfile* used = &${PROFILE};\n")
# The changed copy is found first; the engine's headers come from the repository.
execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only -I ${WORK} -I ${SOURCE_DIR} ${WORK}/uses_profile.cpp
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(result EQUAL 0)
    message("profiles/${PROFILE}.h with change ${CHANGE}: compiles")
else()
    message("profiles/${PROFILE}.h with change ${CHANGE}: does not compile\n${errors}")
endif()
