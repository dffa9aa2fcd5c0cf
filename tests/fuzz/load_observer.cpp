// Built without load tracing: the callbacks' own loads must not call them.
#include "tests/fuzz/load_observer.h"

#include <sanitizer/common_interface_defs.h>

#include <array>
#include <cstdio>

namespace fuzz {

namespace {

struct Region {
    const char* name;
    uintptr_t base;
    uintptr_t begin;
    uintptr_t end;
};

std::array<Region, 4> regions;
size_t region_count = 0;
std::optional<ForbiddenRead> first_read;

void examine(const void* address, size_t width)
{
    const auto first = reinterpret_cast<uintptr_t>(address);
    for (size_t i = 0; i < region_count; ++i) {
        const Region& region = regions[i];
        if (first < region.end && first + width > region.begin && !first_read) {
            first_read = ForbiddenRead{region.name, std::ptrdiff_t(first - region.base), width};
            // Where the engine made the read; the run goes on to its end.
            std::fprintf(stderr, "forbidden read of %s at position %td:\n", region.name, first_read->at);
            __sanitizer_print_stack_trace();
        }
    }
}

} // namespace

void forbid_reads(const char* region, const void* base, const void* begin, const void* end)
{
    const auto from = reinterpret_cast<uintptr_t>(begin);
    const auto to = reinterpret_cast<uintptr_t>(end);
    if (region_count == 0)
        first_read.reset(); // a new set of regions, for a new run
    if (from >= to || region_count == regions.size())
        return;
    regions[region_count++] = Region{region, reinterpret_cast<uintptr_t>(base), from, to};
}

void allow_all_reads()
{
    region_count = 0;
}

std::optional<ForbiddenRead> first_forbidden_read()
{
    return first_read;
}

} // namespace fuzz

// The callbacks of -fsanitize-coverage=trace-loads, one per load width.
extern "C" {
void __sanitizer_cov_load1(uint8_t* address) { fuzz::examine(address, 1); }
void __sanitizer_cov_load2(uint16_t* address) { fuzz::examine(address, 2); }
void __sanitizer_cov_load4(uint32_t* address) { fuzz::examine(address, 4); }
void __sanitizer_cov_load8(uint64_t* address) { fuzz::examine(address, 8); }
void __sanitizer_cov_load16(__int128* address) { fuzz::examine(address, 16); }
}
