# The size budget of one shipped program (cmake/size-budgets.cmake), as a
# test of the size label: the program may not grow past its budget, and a
# budget 16 or more bytes above the program is one to lower, so that the
# bytes won stay won. The link itself keeps only the hard limits, so that
# a change can be built and tried before its bytes are won back.
#
#   cmake -DPROGRAM=build/dos-Oz/TAZU.EXE -DBUDGET=2240 -DVARIABLE=TAZU_EXE_BUDGET -P check-size-budget.cmake

if(NOT EXISTS "${PROGRAM}")
    message(FATAL_ERROR "${PROGRAM} is missing; build first (cmake --build build)")
endif()
file(SIZE "${PROGRAM}" size)
get_filename_component(name "${PROGRAM}" NAME)
math(EXPR spare "${BUDGET} - ${size}")
if(spare LESS 0)
    math(EXPR over "0 - ${spare}")
    message(FATAL_ERROR
        "${name} is ${size} bytes, ${over} over its budget of ${BUDGET} (${VARIABLE}, cmake/size-budgets.cmake). "
        "Win the bytes back before it ships, or, for a change that must cost bytes, raise the budget by what "
        "it costs and say why in the commit.")
endif()
if(spare GREATER_EQUAL 16)
    math(EXPR lowered "${size} + 15")
    message(FATAL_ERROR
        "${name} is ${size} bytes, ${spare} under its budget of ${BUDGET}: lower ${VARIABLE} in "
        "cmake/size-budgets.cmake to at most ${lowered}, in the same commit as the change that won the bytes.")
endif()
message("${name}: ${size} bytes, budget ${BUDGET} (${spare} to spare)")
