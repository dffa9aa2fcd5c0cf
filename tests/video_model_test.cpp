// The simulated video BIOS's rules that only one measured machine
// exercises, each on a machine made for it: the columns each BIOS mode
// sets, the monochrome reset (from mode 07h alone), the modes that need a
// lead byte in the table (bit 7, the no-clear bit, set or not), and what
// a VESA mode writes in the BIOS data.
#include "simulated_pc/simulated_pc.h"

#include <gtest/gtest.h>

namespace {

TEST(VideoModel, ColumnsOfEachStandardMode)
{
    // 40 columns in the modes of 320 dots across, 80 in the others
    for (unsigned mode = 0; mode <= 0x7F; ++mode) {
        const bool narrow = mode == 0x00 || mode == 0x01 || mode == 0x04 || mode == 0x05 || mode == 0x0D ||
                            mode == 0x13;
        EXPECT_EQ(sim::standard_columns(uint8_t(mode)), narrow ? 40 : 80) << std::hex << mode;
    }
    // as AH=0Fh reports them after AH=00h, bit 7 set or not
    sim::SimulatedPc pc;
    for (const uint8_t mode : {uint8_t(0x13), uint8_t(0x12), uint8_t(0x0D), uint8_t(0x03), uint8_t(0x01)}) {
        pc.set_mode(mode);
        EXPECT_EQ(pc.get_columns(), sim::standard_columns(mode)) << int(mode);
    }
    // a machine's own columns for a mode come first
    sim::Machine wide = sim::default_machine();
    wide.bios_mode_columns = {{0x13, 0x84}};
    wide.bios_modes.insert(0x93);
    sim::SimulatedPc measured(wide);
    measured.set_mode(0x93);
    EXPECT_EQ(measured.get_columns(), 0x84);
    EXPECT_EQ(measured.get_mode(), 0x93);
    measured.set_mode(0x12);
    EXPECT_EQ(measured.get_columns(), 80);
}

TEST(VideoModel, RowsOfEachModeAsTheMachineSays)
{
    sim::Machine machine = sim::default_machine();
    machine.bios_mode_rows = {{0x12, 0x1D}};
    machine.bios_modes.insert(0x92);
    sim::SimulatedPc pc(machine);
    pc.set_mode(0x92); // bit 7: the rows of mode 12h
    EXPECT_EQ(pc.read_rows_minus_one(), 0x1D);
    pc.set_mode(0x03); // not listed: the byte as it was
    EXPECT_EQ(pc.read_rows_minus_one(), 0x1D);
}

TEST(VideoModel, MonochromeResetOnlyFromMode07)
{
    sim::Machine machine = sim::default_machine();
    machine.bios_mono_resets = {0x78};
    machine.vesa_mono_resets = {0x1FF};
    machine.bios_modes.insert(0x07);
    for (const bool vesa : {false, true}) {
        sim::SimulatedPc pc(machine);
        pc.set_mode(0x12);
        vesa ? void(pc.vbe_set_mode(0x1FF)) : void(pc.set_mode(0x78));
        EXPECT_EQ(pc.get_mode(), 0x12) << "from mode 12h, VESA " << vesa;
        pc.set_mode(0x07);
        vesa ? void(pc.vbe_set_mode(0x1FF)) : void(pc.set_mode(0x78));
        EXPECT_EQ(pc.get_mode(), 0x03) << "from mode 07h, VESA " << vesa;
        EXPECT_EQ(pc.machine.display_mode, 0x03);
        pc.set_mode(0x07);
        vesa ? void(pc.vbe_set_mode(0x1FE)) : void(pc.set_mode(0x79)); // a refusal that is no reset
        EXPECT_EQ(pc.get_mode(), 0x07) << "VESA " << vesa;
    }
}

TEST(VideoModel, LeadTableModesWithAndWithoutBit7)
{
    sim::Machine machine = sim::default_machine();
    machine.lead_table_modes = {0x70};
    machine.bios_modes.insert(0xF0);
    for (const uint8_t mode : {uint8_t(0x70), uint8_t(0xF0)}) {
        sim::SimulatedPc japanese(machine);
        japanese.set_mode(mode);
        EXPECT_EQ(japanese.get_mode(), mode) << int(mode);
        sim::Machine us = machine;
        us.lead_table = sim::us_machine().lead_table;
        sim::SimulatedPc emptied(us);
        emptied.set_mode(mode);
        EXPECT_EQ(emptied.get_mode(), 0x03) << int(mode);
        sim::Machine absent = machine;
        absent.lead_table_kind = sim::LeadTableKind::absent;
        sim::SimulatedPc without(absent);
        without.set_mode(mode);
        EXPECT_EQ(without.get_mode(), 0x03) << int(mode);
    }
    // a mode not listed takes with the table emptied
    sim::Machine us = machine;
    us.lead_table = sim::us_machine().lead_table;
    sim::SimulatedPc pc(us);
    pc.set_mode(0x12);
    EXPECT_EQ(pc.get_mode(), 0x12);
}

TEST(VideoModel, VesaModeBytesAndBit7)
{
    sim::Machine machine = sim::default_machine();
    machine.vesa_modes = {0x013, 0x100, 0x101};
    machine.vesa_mode_bytes = {{0x013, 0x93}, {0x100, 0xFF}, {0x101, 0xE9}};
    machine.vesa_mode_rows = {{0x101, 0x1D}};
    machine.vesa_mode_columns = {{0x101, 0x64}};
    sim::SimulatedPc pc(machine);
    EXPECT_EQ(pc.vbe_set_mode(0x101), 0x004F);
    EXPECT_EQ(pc.get_mode(), 0xE9); // the whole byte, the no-clear bit clear
    EXPECT_FALSE(pc.machine.no_clear);
    EXPECT_EQ(pc.read_rows_minus_one(), 0x1D);
    EXPECT_EQ(pc.get_columns(), 0x64);
    EXPECT_EQ(pc.vbe_set_mode(0x013), 0x004F);
    EXPECT_EQ(pc.machine.mode, 0x13); // below 100h, bit 7 goes to 0040h:0087h
    EXPECT_TRUE(pc.machine.no_clear);
    EXPECT_EQ(pc.get_mode(), 0x93);
    EXPECT_EQ(pc.vbe_set_mode(0x102), 0x014F);
    EXPECT_EQ(pc.get_mode(), 0x93);
    // 100h, the first VESA mode, writes its whole byte, as SeaBIOS's FFh
    EXPECT_EQ(pc.vbe_set_mode(0x100), 0x004F);
    EXPECT_EQ(pc.machine.mode, 0xFF);
    EXPECT_FALSE(pc.machine.no_clear);
}

// AL after AH=00h: the flag listed for the mode without the no-clear bit,
// set or refused; a mode not listed leaves AL.
TEST(VideoModel, ModeSetFlag)
{
    sim::Machine machine = sim::default_machine();
    machine.bios_modes = {0x03, 0x83};
    machine.bios_mode_flags = {{0x03, 0x30}, {0x06, 0x3F}, {0x0C, 0x20}};
    sim::SimulatedPc pc(machine);
    EXPECT_EQ(pc.set_mode(0x03), 0x30);
    EXPECT_EQ(pc.set_mode(0x83), 0x30);
    EXPECT_EQ(pc.set_mode(0x0C), 0x20); // refused
    EXPECT_EQ(pc.get_mode(), 0x83);
    EXPECT_EQ(pc.set_mode(0x86), 0x3F);
    EXPECT_EQ(pc.set_mode(0x12), 0x12);
}

} // namespace
