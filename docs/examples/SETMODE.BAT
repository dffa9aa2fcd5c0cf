@ECHO OFF
IF "%1"=="" GOTO BAD
TAZU %1 > NUL
IF ERRORLEVEL 4 GOTO BAD
IF ERRORLEVEL 3 GOTO REFUSED
ECHO Video mode %1h is set.
GOTO END
:REFUSED
TAZU 3 > NUL
ECHO Video mode %1h was refused; back in mode 03h.
GOTO END
:BAD
ECHO Give SETMODE a video mode: SETMODE 12 sets mode 12h.
:END
