#include "engine/engine.h"
#include "engine/internal.h"
#include "platform/dos_services.h"
#include "platform/video_bios.h"

void print_hex_byte(uint8_t value)
{
    // The high digit first, then the low one: the byte is turned by four
    // bits before each digit, so one loop prints both.
    uint8_t digits = 2;
    do {
        value = uint8_t(value << 4 | value >> 4);
        uint8_t digit = uint8_t(value & 0x0F);
        if (digit > 9)
            digit += 'A' - '0' - 10;
        DosServices::print_char(uint8_t('0' + digit));
    } while (--digits != 0);
}

void print_mode_line()
{
    // The environment is compared twice rather than kept across the calls.
    if (run_state.environment == ENV_JAPANESE)
        print_role<MSG_CURRENT_MODE_JA>();
    else
        print_role<MSG_CURRENT_MODE_EN>();
    print_hex_byte(VideoBios::get_mode());
    if (run_state.environment == ENV_JAPANESE)
        print_role<MSG_MODE_SUFFIX_JA>();
    else
        print_role<MSG_MODE_SUFFIX_EN>();
    print_role<MSG_NEWLINE>();
}
