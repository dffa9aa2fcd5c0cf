#include "engine/engine.h"
#include "engine/internal.h"
#include "platform/dos_services.h"

RunState run_state;

void capture_command_line(const uint8_t* tail)
{
    // A corrupt PSP or a careless EXEC caller may pass a count above 127;
    // the buffer has room for 127 characters and the two CR only.
    uint8_t count = tail[0];
    if (count > COMMAND_TAIL_MAX)
        count = COMMAND_TAIL_MAX;
    for (uint8_t i = 0; i < count; ++i) {
        uint8_t character = tail[1 + i];
        // Byte by byte, a-z only: a second byte of a double-byte
        // character in that range is changed like any other.
        if (uint8_t(character - 'a') < 26)
            character -= 'a' - 'A';
        run_state.command_buffer[i] = character;
    }
    // DOS's own CR would stand at PSP:0100h after 127 characters, outside
    // the tail area, so both CR are stored here rather than copied.
    run_state.command_buffer[count] = CR;
    run_state.command_buffer[count + 1] = CR;
    run_state.cursor = 0;
}

uint8_t locate_lead_byte_table()
{
    const LeadByteTable table = DosServices::get_lead_byte_table();
    if (table.segment == 0)
        return ENV_NOT_FOUND;
    run_state.lead_table_segment = table.segment;
    run_state.lead_table_offset = table.offset;
    return table.first_byte;
}

uint8_t hex_digit_value(uint8_t character)
{
    if (uint8_t(character - '0') < 10)
        return character - '0';
    if (uint8_t(character - 'A') < 6)
        return character - 'A' + 10;
    return 0xFF;
}

static bool is_one_of(const char* set, uint8_t character)
{
    // The NUL that ends the set never matches, so a NUL in the tail is no separator.
    for (; *set != 0; ++set) {
        if (uint8_t(*set) == character)
            return true;
    }
    return false;
}

uint8_t reject_illegal_parameter()
{
    print_role(MSG_BANNER);
    print_role(MSG_ILLEGAL_PARAMETER);
    return 4;
}

static uint8_t run_switch(uint8_t target)
{
    if (target == SWITCH_TO_US)
        return switch_to_us();
    return switch_to_japanese(target);
}

uint8_t dispatch_command()
{
    probe_dos_version();
    probe_nls_support();

    const BuildProfile& profile = *active_profile;
    for (;;) {
        const uint8_t character = next_character();
        if (is_line_end(character))
            return report_environment();
        if (is_one_of(profile.separators, character))
            continue;
        if (is_one_of(profile.help_letters, character)) {
            print_role(MSG_BANNER);
            print_role(MSG_USAGE);
            return 0;
        }
        if (character == 'M')
            return report_mode();
        if (character == 'C')
            return report_code_page();
        if (character == 'L')
            return report_line_count();
        if (character < '0')
            return reject_illegal_parameter();
        const uint8_t digit = hex_digit_value(character);
        if (digit <= 15)
            return set_real_mode(digit);

        // A one-character command is decided by its first character; a
        // two-character one also by the next, which may be the tail's CR.
        for (const SwitchCommand& command : profile.switch_commands) {
            if (command.first != character)
                continue;
            if (command.second == 0)
                return run_switch(command.target);
            if (command.second == run_state.command_buffer[run_state.cursor]) {
                ++run_state.cursor;
                return run_switch(command.target);
            }
        }
        return reject_illegal_parameter();
    }
}

void run_program(const BuildProfile& profile)
{
    active_profile = &profile;
    capture_command_line(DosServices::command_tail());

    const uint8_t first_byte = locate_lead_byte_table();
    if (first_byte == ENV_NOT_FOUND) {
        print_role(MSG_BANNER);
        print_role(MSG_NO_LEAD_TABLE);
        DosServices::terminate(3);
        return;
    }
    run_state.environment = first_byte;

    uint8_t exit_code = dispatch_command();
    if (run_state.virtual_follows)
        exit_code = set_virtual_mode();
    DosServices::terminate(exit_code);
}
