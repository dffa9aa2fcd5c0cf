#include "tests/support/run_case.h"

const std::vector<RunCase>& switch_cases()
{
    static const std::vector<RunCase> cases = {};
    return cases;
}
