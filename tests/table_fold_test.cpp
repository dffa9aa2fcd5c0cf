// The switch's stores into a lead-byte table that lies at the very start
// or end of its segment's 64 KB: the DOS build moves a paragraph between
// segment and offset where the store crosses, so that every byte lands
// where the table is, as the host build's stores do.
#include "tools/pcsim/runner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TableFold, StoresAcrossTheSegmentsEdges)
{
    for (const uint16_t offset : {uint16_t(0x0000), uint16_t(0x0001), uint16_t(0x0002), uint16_t(0xFFFC),
                                  uint16_t(0xFFFD), uint16_t(0xFFFE), uint16_t(0xFFFF)}) {
        for (const char* tail : {" JP", " US"}) {
            sim::Machine machine = std::string(tail) == " JP" ? sim::us_machine() : sim::default_machine();
            machine.lead_table_segment = 0xC800;
            machine.lead_table_offset = offset;
            sim::SimulatedPc dos(machine);
            dos.set_command_tail(tail);
            const pcsim::Outcome outcome = pcsim::open_and_run(dos, TAZU_EXE);
            EXPECT_FALSE(outcome.fault.has_value()) << offset << tail << ": " << outcome.fault.value_or("");
            sim::SimulatedPc host(machine);
            host.set_command_tail(tail);
            pcsim::open_and_run(host, "host:tazu");
            EXPECT_TRUE(dos.machine == host.machine) << "offset " << offset << tail;
            EXPECT_NE(dos.machine.lead_table, machine.lead_table) << "offset " << offset << tail;
        }
    }
}

} // namespace
