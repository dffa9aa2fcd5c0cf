# What TAZU.EXE and KOBU.COM may weigh, in bytes, and the next goal. The
# budget holds the ground won: the sizes reached, the processor check of
# the start-up code included, with less than 16 bytes to spare. The tests
# size_budget/TAZU_EXE and size_budget/KOBU_COM (ctest -L size, on the
# shipped -Oz build; cmake/check-size-budget.cmake) fail when a program is
# over its budget, or 16 or more bytes under it. The link keeps only the
# hard limits (platform/dos/*.ld), so that a change that costs bytes can be
# built and tried before they are won back. The size report prints the
# goal beside the sizes. The
# instruction budget is the most any run may execute, checked on every case
# of the tables (tests/instruction_budget_test.cpp).
#
# To change a budget:
# 1. Build (cmake --build build) and read the sizes the size report prints
#    (cmake --build build --target size-report), or ls -l build/dos-Oz.
# 2. After a change that makes a program smaller, lower its budget to the
#    new size plus less than 16 bytes, in the same commit as the change, so
#    that the bytes won stay won (the size test says to, and to what).
# 3. A budget is raised only for a change that must cost bytes (a fault
#    mended, a register a service may change declared), by what the change
#    costs; the commit says why and how much.
# 4. Rebuild and run ctest -L size: the budget tests and the report.
set(TAZU_EXE_BUDGET 2240)
set(KOBU_COM_BUDGET 1170)
set(TAZU_EXE_GOALS 2048)
set(KOBU_COM_GOALS 1024)
set(RUN_INSTRUCTION_BUDGET 1000)
