# Writes ERRLVL.BAT, the batch file both DOS suites run every program's
# exit code through: ERRLVL.BAT MARK FILE writes MARK=n to FILE, n the
# ERRORLEVEL the last program left. IF ERRORLEVEL n holds for every level
# from n up and the shell has no ERRORLEVEL variable, so the batch asks
# from 255 down and jumps to one echo a level: 1,030 lines, CR LF ended,
# made here from that rule at build time.
#
#   cmake -DOUTPUT=build/tests/dos/ERRLVL.BAT -P tests/dos/errlvl.cmake

set(crlf "\r\n")
set(text "@echo off${crlf}")
string(APPEND text "rem ERRLVL.BAT MARK FILE writes MARK=n to FILE, n the ERRORLEVEL the last${crlf}")
string(APPEND text "rem program left. IF ERRORLEVEL n holds for every level from n up, so the${crlf}")
string(APPEND text "rem chain asks from 255 down; the shell has no ERRORLEVEL variable. Both DOS${crlf}")
string(APPEND text "rem suites run their programs' exit codes through this one file.${crlf}")
foreach(level RANGE 255 0 -1)
    string(APPEND text "if errorlevel ${level} goto level${level}${crlf}")
endforeach()
foreach(level RANGE 255 0 -1)
    string(APPEND text ":level${level}${crlf}echo %1=${level}> %2${crlf}goto end${crlf}")
endforeach()
string(APPEND text ":end${crlf}")
file(WRITE ${OUTPUT}.new "${text}")
file(RENAME ${OUTPUT}.new ${OUTPUT})
