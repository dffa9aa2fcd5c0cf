#include "engine/engine.h"
#include "engine/internal.h"
#include "platform/dos_services.h"
#include "platform/video_bios.h"

uint8_t report_environment()
{
    print_role<MSG_BANNER>();
    uint8_t exit_code = 0;
    if (run_state.environment == ENV_JAPANESE) {
        // 73h counts as Normal; everything else from 50h up is V-Text. The
        // class text has no line end; the Japanese-environment text
        // completes its line.
        const uint8_t mode = VideoBios::get_mode();
        if (mode == 0x03 || mode == 0x73) {
            print_role<MSG_NOW_NORMAL>();
            exit_code = 1;
        } else if (mode >= 0x50) {
            print_role<MSG_NOW_VTEXT>();
            exit_code = 8;
        } else {
            print_role<MSG_UNKNOWN_MODE>();
            exit_code = 36;
        }
        print_role<MSG_JAPANESE_ENV>();
    } else if (run_state.environment == ENV_US) {
        print_role<MSG_US_ENV>();
    } else {
        print_role<MSG_UNKNOWN_ENV>();
        return 3;
    }
    print_mode_line();
    return exit_code;
}

uint8_t report_mode()
{
    const uint8_t mode = VideoBios::get_mode();
    print_role<MSG_BANNER>();
    print_mode_line();
    return mode;
}

uint8_t report_code_page()
{
    print_role<MSG_BANNER>();
    print_role<MSG_CODEPAGE_IS>();
    // Only 437 is named as such; the query's own success is not examined.
    if (DosServices::get_global_code_page() == 437) {
        print_role<MSG_CP437>();
        return 0;
    }
    print_role<MSG_CP932>();
    return 1;
}

// Adds a packed-decimal value of at most 15h to a three-digit packed-decimal
// total, adjusted digit by digit as the 8086's DAA does: units whose sum
// passes 9 take 6 more, which carries into the tens; tens that pass 9 take
// 60h more, which carries into the hundreds.
static uint16_t packed_decimal_add(uint16_t total, uint8_t addend)
{
    const uint8_t tens_units = uint8_t(total);
    uint8_t sum = uint8_t(tens_units + addend);
    if (uint8_t((tens_units & 0x0F) + (addend & 0x0F)) > 9)
        sum = uint8_t(sum + 0x06);
    uint16_t hundreds = total & 0xFF00;
    if (sum >= 0xA0) {
        sum = uint8_t(sum + 0x60);
        hundreds = uint16_t(hundreds + 0x100);
    }
    return uint16_t(hundreds | sum);
}

// The count's decimal digits, one a nibble (packed decimal): 25 gives
// 0025h, 200 gives 0200h. The count is 16 x high + low, so the total is
// 16h added high times, then low written in packed decimal:
//
//     count   high  low   turns (sixteens = high ... 0)       total
//     25      1     9     + 16h, + 09h                        0025h
//     200     12    8     + 16h twelve times, + 08h           0200h
//     255     15    15    + 16h fifteen times, + 15h          0255h
//
// The conversion is defined this way, as the additions an 8086 program
// makes with DAA, rather than as divisions by 10: two 8-bit divisions give
// the same digits for every count (the unit test compares all 256 with
// them), but the result here is the additions', and the loop is the
// engine's one adder.
uint16_t to_decimal_digits(uint8_t count)
{
    // Sixteen (16h) for every unit of the high four bits, and last the low
    // four bits as packed decimal (0-15 becomes 00h-15h): one addition per
    // turn, so that the addition exists once.
    uint8_t low = count & 0x0F;
    if (low > 9)
        low = uint8_t(low + 6);
    uint16_t total = 0;
    for (uint8_t sixteens = count >> 4;; --sixteens) {
        total = packed_decimal_add(total, sixteens != 0 ? 0x16 : low);
        if (sixteens == 0)
            return total;
    }
}

uint8_t report_line_count()
{
    print_role<MSG_BANNER>();
    print_role<MSG_LINE_COUNT_IS>();
    const uint8_t status_lines = VideoBios::status_line_count();
    const uint8_t rows_minus_one = VideoBios::read_rows_minus_one();
    const uint8_t count = uint8_t(status_lines + rows_minus_one + 1);
    // The tens and units digits; the hundreds digit is never shown.
    print_hex_byte(uint8_t(to_decimal_digits(count)));
    print_role<MSG_NEWLINE>();
    return count;
}
