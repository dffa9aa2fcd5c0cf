#include "engine/engine.h"
#include "engine/internal.h"
#include "platform/video_bios.h"

// One or two digits: a BIOS mode, confirmed by reading the mode back.
static uint8_t set_bios_mode()
{
    VideoBios::set_mode(run_state.mode_value);
    print_role(MSG_BANNER);
    uint8_t exit_code = 0;
    if (VideoBios::get_mode() != run_state.mode_value) {
        print_role(MSG_CANNOT_SET_MODE);
        exit_code = 3;
    }
    print_mode_line();
    return exit_code;
}

// Three digits: a VESA mode. A refused one ends the command at once, so
// a virtual mode behind it is never read.
static uint8_t set_vesa_mode(uint16_t mode)
{
    if (VideoBios::vbe_set_mode(mode) != VBE_SUCCESS) {
        print_role(MSG_CANNOT_SET_MODE);
        print_mode_line();
        return 3;
    }
    const uint8_t character = next_character();
    if (character == ' ')
        run_state.virtual_follows = 1;
    else if (!is_line_end(character))
        return reject_illegal_parameter(); // the VESA mode stays set
    print_role(MSG_BANNER);
    print_mode_line();
    return 0;
}

uint8_t set_real_mode(uint8_t first_digit)
{
    run_state.mode_value = first_digit;
    for (uint8_t digits = 1;; ++digits) {
        const uint8_t character = next_character();
        if (is_line_end(character))
            return set_bios_mode();
        if (character == ' ') {
            run_state.virtual_follows = 1;
            return set_bios_mode();
        }
        const uint8_t digit = hex_digit_value(character);
        if (digit > 15)
            return reject_illegal_parameter();
        if (digits == 2)
            return set_vesa_mode(uint16_t(run_state.mode_value << 4) | digit);
        run_state.mode_value = uint8_t(run_state.mode_value << 4 | digit);
    }
}

uint8_t set_virtual_mode()
{
    uint8_t character;
    do
        character = next_character();
    while (character == ' ');
    if (is_line_end(character))
        return 0;

    const uint8_t first_digit = hex_digit_value(character);
    if (first_digit > 15)
        return 4;
    run_state.mode_value = first_digit;
    character = next_character();
    if (!is_line_end(character) && character != ' ') {
        const uint8_t second_digit = hex_digit_value(character);
        if (second_digit > 15)
            return 4;
        // Whatever follows the second digit is not read.
        run_state.mode_value = uint8_t(first_digit << 4 | second_digit);
    }

    VideoBios::write_mode_byte(run_state.mode_value);
    print_role(MSG_SET_VIRTUAL);
    print_mode_line(); // the BIOS now reports the byte just written
    return 0;
}
