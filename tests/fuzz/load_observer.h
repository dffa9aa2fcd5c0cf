// Which memory the engine reads, seen through the compiler's load tracing
// (-fsanitize-coverage=trace-loads puts a callback before every load of
// the code built with it; the fuzz build builds the engine so). A fuzz
// run names the memory the engine must not read; the first load that
// touches it is kept.
//
// This sees every load the engine makes, whatever expression makes it,
// and nothing that the simulated PC or the harness reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace fuzz {

struct ForbiddenRead {
    const char* region;  // the name the watch was given
    std::ptrdiff_t at;   // the first byte loaded, relative to the region's base
    std::size_t width;   // bytes in the load
};

// Loads that touch [begin, end) count as forbidden; `base` is what their
// positions are reported against. Up to four regions; an empty one is
// ignored. The first region named after allow_all_reads starts afresh.
void forbid_reads(const char* region, const void* base, const void* begin, const void* end);

// Drops every region; a later load is no longer examined.
void allow_all_reads();

// The first forbidden load since the regions were named, if any.
std::optional<ForbiddenRead> first_forbidden_read();

} // namespace fuzz
