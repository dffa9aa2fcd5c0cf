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
    uint8_t* stored = run_state.command_buffer;
    for (; count != 0; --count) {
        uint8_t character = *++tail;
        // Byte by byte, a-z only: a second byte of a double-byte
        // character in that range is changed like any other.
        if (uint8_t(character - 'a') < 26)
            character -= 'a' - 'A';
        *stored++ = character;
    }
    // DOS's own CR would stand at PSP:0100h after 127 characters, outside
    // the tail area, so both CR are stored here rather than copied.
    stored[0] = CR;
    stored[1] = CR;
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

[[gnu::noinline]] uint8_t next_character()
{
    return run_state.command_buffer[run_state.cursor++];
}

[[gnu::noinline]] uint8_t hex_digit_value(uint8_t character)
{
    uint8_t value = uint8_t(character - '0');
    if (value > 9) {
        // A to F sit 7 places behind the digit 9.
        value = uint8_t(value - ('A' - '0' - 10));
        if (uint8_t(value - 10) > 5)
            value = 0xFF;
    }
    return value;
}

// The helpers that read the profile are inlined, and this loop unrolled,
// so that a compiler that knows the profile compares with constants.
[[gnu::always_inline]] static inline bool is_one_of(const char* set, uint8_t character)
{
    // The NUL that ends the set never matches, so a NUL in the tail is no
    // separator.
#pragma GCC unroll 4
    for (; *set != 0; ++set) {
        if (uint8_t(*set) == character)
            return true;
    }
    return false;
}

uint8_t reject_illegal_parameter()
{
    print_banner_then<MSG_ILLEGAL_PARAMETER>();
    return 4;
}

// A one-character command is decided by its first character; a
// two-character one also by the one behind it.
[[gnu::always_inline]] static inline bool switch_matches(const SwitchCommand& command, uint8_t first,
                                                         uint8_t second)
{
    return command.first == first && (command.second == 0 || command.second == second);
}

[[gnu::always_inline]] static inline uint8_t run_switch(const SwitchCommand& command)
{
    if (command.target == SWITCH_TO_US)
        return switch_to_us();
    return switch_to_japanese(command.target);
}

uint8_t dispatch_command()
{
    probe_dos_version();
    probe_nls_support();

    const BuildProfile& profile = *active_profile;
    uint8_t character;
    // CR and LF are never separators, so skipping these first is the same
    // as testing for the end first.
    do
        character = next_character();
    while (is_one_of(profile.separators, character));

    if (is_line_end(character))
        return report_environment();
    if (is_one_of(profile.help_letters, character)) {
        print_banner_then<MSG_USAGE>();
        return 0;
    }
    if (character == uint8_t(profile.reports.mode))
        return report_mode();
    if (character == uint8_t(profile.reports.code_page))
        return report_code_page();
    if (character == uint8_t(profile.reports.line_count))
        return report_line_count();
    if (character >= '0') {
        const uint8_t digit = hex_digit_value(character);
        if (digit <= 15)
            return set_real_mode(digit);
        // A grammar with two-character commands takes the character behind
        // this one too (the tail's CR when this is the last), and the
        // cursor moves behind both; a one-character grammar reads no more.
        const SwitchCommand* const commands = profile.switch_commands;
        uint8_t second = 0;
        if (commands[0].second != 0 || commands[1].second != 0 || commands[2].second != 0)
            second = next_character();
        // In the profile's order; written out rather than looped over, so
        // that a compiler that knows the profile compares with constants.
        if (switch_matches(commands[0], character, second))
            return run_switch(commands[0]);
        if (switch_matches(commands[1], character, second))
            return run_switch(commands[1]);
        if (switch_matches(commands[2], character, second))
            return run_switch(commands[2]);
    }
    return reject_illegal_parameter();
}

void run_program(const BuildProfile& profile)
{
    active_profile = &profile;
    capture_command_line(DosServices::command_tail());

    const uint8_t first_byte = locate_lead_byte_table();
    if (first_byte == ENV_NOT_FOUND) {
        print_banner_then<MSG_NO_LEAD_TABLE>();
        DosServices::terminate(3);
        return;
    }
    run_state.environment = first_byte;

    uint8_t exit_code = dispatch_command();
    if (run_state.virtual_follows)
        exit_code = set_virtual_mode(exit_code);
    DosServices::terminate(exit_code);
}
