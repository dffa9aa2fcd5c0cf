# Runs cmake/near-calls.py on a copy of one fixture and prints what came
# of it: its exit code, its messages and the rewritten assembly.
#   cmake -DPYTHON=python3 -DSCRIPT=cmake/near-calls.py -DFIXTURE=frame.s -DWORK=dir -P run.cmake
get_filename_component(name ${FIXTURE} NAME)
file(MAKE_DIRECTORY ${WORK})
configure_file(${FIXTURE} ${WORK}/${name} COPYONLY)
execute_process(COMMAND ${PYTHON} ${SCRIPT} ${WORK}/${name} RESULT_VARIABLE result ERROR_VARIABLE errors)
file(READ ${WORK}/${name} rewritten)
message("exit ${result}\n${errors}\n${rewritten}")
