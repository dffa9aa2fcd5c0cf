# What TAZU.EXE and KOBU.COM may weigh, in bytes, and the goals beyond that.
# The -Oz build (the shipped one) fails to link when a program is over its
# budget; the size report prints the goals beside the sizes. The
# instruction budget is the most any run may execute, checked on every case
# of the tables (tests/instruction_budget_test.cpp).
set(TAZU_EXE_BUDGET 3072)
set(KOBU_COM_BUDGET 2048)
set(TAZU_EXE_GOALS 2304 2048)
set(KOBU_COM_GOALS 1280 1024)
set(RUN_INSTRUCTION_BUDGET 1000)
