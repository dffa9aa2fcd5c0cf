#include "engine/engine.h"
#include "engine/internal.h"
#include "platform/video_bios.h"

// What read_digit yields besides a digit's value, 0-15, and FFh for any
// other character. A blank is given as itself, so nothing need replace it.
static constexpr uint8_t READ_LINE_END = 0x10; // CR or LF
static constexpr uint8_t READ_BLANK = ' ';

// The next character, as every place that reads a video mode sees it.
static uint8_t read_digit()
{
    const uint8_t character = next_character();
    if (character == ' ')
        return READ_BLANK;
    if (is_line_end(character))
        return READ_LINE_END;
    return hex_digit_value(character);
}

// The first digit has been read; each turn reads one character behind the
// digits so far and acts on it:
//
//     digits so far   read: blank or line end       read: a digit       anything else
//     1               BIOS mode x, read back        go on (xx)          illegal
//     2               BIOS mode xx, read back       VESA mode xxx       illegal
//
// A VESA mode the BIOS accepts takes one more read: a blank or the line
// end ends the command, anything else is illegal (the mode stays set); a
// refused one ends the command there.
//
// A blank also announces a virtual mode (virtual_follows), which the run
// reads after the command.
uint8_t set_real_mode(uint8_t first_digit)
{
    run_state.mode_value = first_digit;
    bool confirmed = false;
    bool illegal = false;
    for (uint8_t digits = 1;; ++digits) {
        uint8_t read = read_digit();
        if (read == READ_BLANK)
            run_state.virtual_follows = 1;
        if (read == READ_BLANK || read == READ_LINE_END) {
            // One or two digits: a BIOS mode, confirmed by reading it back.
            VideoBios::set_mode(run_state.mode_value);
            print_role<MSG_BANNER>();
            confirmed = VideoBios::get_mode() == run_state.mode_value;
            break;
        }
        if (read > 15) {
            illegal = true;
            break;
        }
        if (digits == 2) {
            // Three digits: a VESA mode. A refused one ends the command at
            // once, so a virtual mode behind it is never read.
            confirmed = VideoBios::vbe_set_mode(uint16_t(run_state.mode_value << 4) | read) == VBE_SUCCESS;
            if (confirmed) {
                read = read_digit();
                if (read == READ_BLANK)
                    run_state.virtual_follows = 1;
                if (read == READ_BLANK || read == READ_LINE_END)
                    print_role<MSG_BANNER>();
                else
                    illegal = true; // a fourth digit included; the VESA mode stays set
            }
            break;
        }
        run_state.mode_value = uint8_t(run_state.mode_value << 4 | read);
    }
    // Both illegal characters, among the digits and behind a VESA mode.
    if (illegal)
        return reject_illegal_parameter();
    uint8_t exit_code = 0;
    if (!confirmed) {
        print_role<MSG_CANNOT_SET_MODE>();
        exit_code = 3;
    }
    print_mode_line();
    return exit_code;
}

// Blanks alone up to the end of the line are no virtual mode: a batch file's
// redirection (TAZU 99 > NUL) leaves the blank in front of it, and the
// real mode's code must reach the batch file, a refusal (3) above all.
uint8_t set_virtual_mode(uint8_t real_mode_code)
{
    uint8_t read;
    do
        read = read_digit();
    while (read == READ_BLANK);
    if (read == READ_LINE_END)
        return real_mode_code;
    if (read > 15)
        return 4;
    run_state.mode_value = read;

    read = read_digit();
    if (read != READ_BLANK && read != READ_LINE_END) {
        if (read > 15)
            return 4;
        // Whatever follows the second digit is not read.
        run_state.mode_value = uint8_t(run_state.mode_value << 4 | read);
    }

    VideoBios::write_mode_byte(run_state.mode_value);
    print_role<MSG_SET_VIRTUAL>();
    print_mode_line(); // the BIOS now reports the byte just written
    return 0;
}
