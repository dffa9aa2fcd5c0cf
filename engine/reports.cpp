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
    print_banner_then<MSG_CODEPAGE_IS>();
    // Only 437 is named as such; the query's own success is not examined.
    if (DosServices::get_global_code_page() == 437) {
        print_role<MSG_CP437>();
        return 0;
    }
    print_role<MSG_CP932>();
    return 1;
}

// The count's decimal digits, one a nibble (packed decimal): 25 gives
// 0025h, 200 gives 0200h. Two byte divisions by 10 and 100 give the
// digits directly.
uint16_t to_decimal_digits(uint8_t count)
{
    const uint8_t below_hundred = uint8_t(count % 100);
    return uint16_t((count / 100) << 8 | (below_hundred / 10) << 4 | below_hundred % 10);
}

uint8_t report_line_count()
{
    print_banner_then<MSG_LINE_COUNT_IS>();
    const uint8_t status_lines = VideoBios::status_line_count();
    const uint8_t rows_minus_one = VideoBios::read_rows_minus_one();
    const uint8_t count = uint8_t(status_lines + rows_minus_one + 1);
    // The tens and units digits; the hundreds digit is never shown.
    print_hex_byte(uint8_t(to_decimal_digits(count)));
    print_role<MSG_NEWLINE>();
    return count;
}
