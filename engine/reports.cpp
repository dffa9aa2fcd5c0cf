#include "engine/engine.h"
#include "engine/internal.h"
#include "platform/dos_services.h"
#include "platform/video_bios.h"

uint8_t report_environment()
{
    print_role(MSG_BANNER);
    if (run_state.environment == ENV_US) {
        print_role(MSG_US_ENV);
        print_mode_line();
        return 0;
    }
    if (run_state.environment != ENV_JAPANESE) {
        print_role(MSG_UNKNOWN_ENV);
        return 3;
    }

    // 73h counts as Normal; everything else from 50h up is V-Text.
    const uint8_t mode = VideoBios::get_mode();
    MessageRole mode_class = MSG_UNKNOWN_MODE;
    uint8_t exit_code = 36;
    if (mode == 0x03 || mode == 0x73) {
        mode_class = MSG_NOW_NORMAL;
        exit_code = 1;
    } else if (mode >= 0x50) {
        mode_class = MSG_NOW_VTEXT;
        exit_code = 8;
    }
    // The class text has no line end; the Japanese-environment text completes its line.
    print_role(mode_class);
    print_role(MSG_JAPANESE_ENV);
    print_mode_line();
    return exit_code;
}

uint8_t report_mode()
{
    const uint8_t mode = VideoBios::get_mode();
    print_role(MSG_BANNER);
    print_mode_line();
    return mode;
}

uint8_t report_code_page()
{
    print_role(MSG_BANNER);
    print_role(MSG_CODEPAGE_IS);
    // Only 437 is named as such; the query's own success is not examined.
    if (DosServices::get_global_code_page() == 437) {
        print_role(MSG_CP437);
        return 0;
    }
    print_role(MSG_CP932);
    return 1;
}

// Packed-decimal addition: each digit that passes 9 carries into the next.
static uint16_t packed_decimal_add(uint16_t left, uint16_t right)
{
    uint16_t sum = 0;
    uint8_t carry = 0;
    for (uint8_t shift = 0; shift < 16; shift += 4) {
        uint8_t digit = uint8_t(((left >> shift) & 0x0F) + ((right >> shift) & 0x0F) + carry);
        carry = digit > 9 ? 1 : 0;
        if (carry)
            digit -= 10;
        sum |= uint16_t(digit << shift);
    }
    return sum;
}

uint16_t to_decimal_digits(uint8_t count)
{
    // The low four bits as packed decimal (0-15 becomes 00h-15h), plus
    // sixteen (16h) for every unit of the high four bits.
    const uint8_t low = count & 0x0F;
    uint16_t total = 0;
    for (uint8_t sixteens = count >> 4; sixteens != 0; --sixteens)
        total = packed_decimal_add(total, 0x16);
    return packed_decimal_add(total, low > 9 ? low + 6 : low);
}

uint8_t report_line_count()
{
    print_role(MSG_BANNER);
    print_role(MSG_LINE_COUNT_IS);
    const uint8_t status_lines = VideoBios::status_line_count();
    const uint8_t rows_minus_one = VideoBios::read_rows_minus_one();
    const uint8_t count = uint8_t(status_lines + rows_minus_one + 1);
    // The tens and units digits; the hundreds digit is never shown.
    print_hex_byte(uint8_t(to_decimal_digits(count)));
    print_role(MSG_NEWLINE);
    return count;
}
