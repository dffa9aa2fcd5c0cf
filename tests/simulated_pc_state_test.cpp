// The simulated PC's own state at its edges: the command tail area after
// a shorter tail replaces a longer one, and the lead-byte table read just
// past its last byte.
#include "simulated_pc/simulated_pc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SimulatedPcState, TailAreaHoldsOnlyTheLatestTail)
{
    sim::SimulatedPc pc;
    pc.set_command_tail(" A LONGER TAIL");
    pc.set_command_tail(" X");
    EXPECT_EQ(pc.command_tail[0], 2);
    EXPECT_EQ(pc.command_tail[1], ' ');
    EXPECT_EQ(pc.command_tail[2], 'X');
    EXPECT_EQ(pc.command_tail[3], 0x0D);
    for (size_t at = 4; at < pc.command_tail.size(); ++at)
        EXPECT_EQ(pc.command_tail[at], 0) << at;
    // 127 characters fill the area: no CR behind them
    pc.set_command_tail(std::string(130, 'Z'));
    EXPECT_EQ(pc.command_tail[0], 127);
    EXPECT_EQ(pc.command_tail[127], 'Z');
    EXPECT_EQ(pc.command_tail.size(), 128u);
    pc.set_command_tail(std::string(126, 'Y'));
    EXPECT_EQ(pc.command_tail[127], 0x0D);
}

TEST(SimulatedPcState, TableReadsZeroPastItsEnd)
{
    sim::SimulatedPc pc;
    // bytes kept in the vector's storage behind its end, where a read one
    // too far would find them
    pc.machine.lead_table.push_back(0x5A);
    pc.machine.lead_table.push_back(0x5A);
    pc.machine.lead_table.resize(10);
    const uint32_t first = pc.machine.lead_table_linear() + sim::LEAD_TABLE_FIRST_WRITABLE; // position -2
    EXPECT_EQ(pc.read_table_byte(first), 0x06);
    EXPECT_EQ(pc.read_table_byte(first + 2), 0x81);
    EXPECT_EQ(pc.read_table_byte(first + 9), 0x00);
    EXPECT_EQ(pc.read_table_byte(first + 10), 0x00);
    EXPECT_EQ(pc.read_table_byte(first - 1), 0x00);
}

// A word written to the table outside its bytes -2 to +3, or to a table
// the machine does not have, is a fault and changes nothing.
TEST(SimulatedPcState, TableWordOutsideItsBytesIsAFault)
{
    sim::SimulatedPc pc;
    const uint32_t first = pc.machine.lead_table_linear() + sim::LEAD_TABLE_FIRST_WRITABLE; // position -2
    const std::vector<uint8_t> table = pc.machine.lead_table;
    pc.write_table_word(first + 5, 0x1234); // positions 3 and 4
    ASSERT_EQ(pc.faults.size(), 1u);
    EXPECT_NE(pc.faults[0].find("write outside the lead-byte table's bytes -2 to +3"), std::string::npos) << pc.faults[0];
    EXPECT_EQ(pc.machine.lead_table, table);

    pc.write_table_word(first + 4, 0x1234); // positions 2 and 3: the last word it takes
    EXPECT_EQ(pc.faults.size(), 1u);
    EXPECT_EQ(pc.machine.lead_table[4], 0x34);
    EXPECT_EQ(pc.machine.lead_table[5], 0x12);
}

// A call's text shows printable ASCII as it is and every other byte, and
// the quote and the backslash, as \xNN: on each side of each bound.
TEST(SimulatedPcState, PrintedBytesAsTheCallShowsThem)
{
    const struct {
        std::string printed;
        std::string shown;
    } cases[] = {
        {"\x1F", "\\x1F"}, {" ", " "},        {"~", "~"},          {"\x7F", "\\x7F"},
        {"\x80", "\\x80"}, {"\"", "\\x22"}, {"\\", "\\x5C"}, {std::string(1, '\0'), "\\x00"},
    };
    for (const auto& [printed, shown] : cases) {
        sim::SimulatedPc pc;
        pc.print_string(printed);
        ASSERT_FALSE(pc.calls.empty());
        EXPECT_EQ(pc.calls.back().text, "print_string(\"" + shown + "\")") << shown;
    }
}

} // namespace
