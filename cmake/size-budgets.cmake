# What TAZU.EXE and KOBU.COM may weigh, in bytes, and the next goal. The
# -Oz build (the shipped one) fails to link when a program is over its
# budget, which holds the ground won: the sizes reached, the processor check
# of the start-up code included, with less than 16 bytes to spare. The size report
# prints the goal beside the sizes. The
# instruction budget is the most any run may execute, checked on every case
# of the tables (tests/instruction_budget_test.cpp).
#
# To change a budget:
# 1. Build (cmake --build build) and read the sizes the size report prints
#    (cmake --build build --target size-report), or ls -l build/dos-Oz.
# 2. After a change that makes a program smaller, lower its budget to the
#    new size plus less than 16 bytes, in the same commit as the change, so
#    that the bytes won stay won.
# 3. A budget is raised only for a change that must cost bytes (a fault
#    mended, a register a service may change declared), by what the change
#    costs; the commit says why and how much.
# 4. Rebuild: the -Oz link asserts the budget (platform/dos/exe.ld, com.ld),
#    and ctest -L size runs the report.
set(TAZU_EXE_BUDGET 2240)
set(KOBU_COM_BUDGET 1170)
set(TAZU_EXE_GOALS 2048)
set(KOBU_COM_GOALS 1024)
set(RUN_INSTRUCTION_BUDGET 1000)
