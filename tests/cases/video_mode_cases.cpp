#include "tests/support/run_case.h"

const std::vector<RunCase>& video_mode_cases()
{
    static const std::vector<RunCase> cases = {};
    return cases;
}
