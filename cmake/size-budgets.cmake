# What TAZU.EXE and KOBU.COM may weigh, in bytes, and the next goal. The
# -Oz build (the shipped one) fails to link when a program is over its
# budget, which holds the ground won: the sizes reached, the processor check
# of the start-up code included, rounded up to 16 bytes. The size report
# prints the goal beside the sizes. The
# instruction budget is the most any run may execute, checked on every case
# of the tables (tests/instruction_budget_test.cpp).
set(TAZU_EXE_BUDGET 2304)
set(KOBU_COM_BUDGET 1248)
set(TAZU_EXE_GOALS 2048)
set(KOBU_COM_GOALS 1024)
set(RUN_INSTRUCTION_BUDGET 1000)
