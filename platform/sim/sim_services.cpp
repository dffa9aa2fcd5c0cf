// DosServices and VideoBios for the host build: every call goes to the
// simulated PC that the runner attached.
#include "platform/sim/sim_services.h"

#include "simulated_pc/host_text.h"

#include "platform/dos_services.h"
#include "platform/video_bios.h"

#include <cstring>
#include <string_view>

namespace sim {

namespace {
SimulatedPc* attached_pc = nullptr;
}

void attach_pc(SimulatedPc* pc)
{
    attached_pc = pc;
}

} // namespace sim

using sim::attached_pc;

const uint8_t* DosServices::command_tail()
{
    return attached_pc->command_tail.data();
}

void DosServices::print_string(const char* text)
{
    // The view spans DOS's limit, but the search stops at the first "$",
    // which every text of the engine's has: nothing behind it is read.
    const auto printed = sim::dollar_text(std::string_view(text, sim::PRINT_STRING_LIMIT));
    if (!printed) {
        attached_pc->faults.push_back("print_string: no \"$\" within " + std::to_string(sim::PRINT_STRING_LIMIT) +
                                      " bytes");
        return;
    }
    attached_pc->print_string(*printed);
}

void DosServices::print_char(uint8_t character)
{
    attached_pc->print_char(character);
}

void DosServices::terminate(uint8_t exit_code)
{
    attached_pc->terminate(exit_code);
}

DosVersion DosServices::get_version()
{
    const auto version = attached_pc->get_version();
    return DosVersion{version.major, version.minor};
}

bool DosServices::probe_dos_type()
{
    return attached_pc->probe_dos_type();
}

LeadByteTable DosServices::get_lead_byte_table()
{
    const auto address = attached_pc->get_lead_byte_table();
    if (address.carry || address.segment == 0)
        return LeadByteTable{0, 0, 0};
    const uint32_t linear = uint32_t(address.segment) * 16 + address.offset;
    return LeadByteTable{address.segment, address.offset, attached_pc->read_table_byte(linear)};
}

uint16_t DosServices::get_global_code_page()
{
    return attached_pc->get_global_code_page();
}

void DosServices::set_global_code_page(uint16_t code_page)
{
    attached_pc->set_global_code_page(code_page, code_page);
}

uint8_t DosServices::nlsfunc_query()
{
    return attached_pc->nlsfunc_query();
}

void DosServices::write_table_word(uint16_t segment, uint16_t offset, int8_t position, uint16_t word)
{
    const uint32_t linear = uint32_t(segment) * 16 + offset + position;
    attached_pc->write_table_word(linear, word);
}

void VideoBios::set_mode(uint8_t mode)
{
    attached_pc->set_mode(mode);
}

uint8_t VideoBios::get_mode()
{
    return attached_pc->get_mode();
}

uint16_t VideoBios::vbe_set_mode(uint16_t mode)
{
    return attached_pc->vbe_set_mode(mode);
}

uint8_t VideoBios::status_line_count()
{
    return attached_pc->status_line_count();
}

uint8_t VideoBios::read_rows_minus_one()
{
    return attached_pc->read_rows_minus_one();
}

void VideoBios::write_mode_byte(uint8_t mode)
{
    attached_pc->write_mode_byte(mode);
}
