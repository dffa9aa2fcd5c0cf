#include "engine/engine.h"
#include "engine/internal.h"
#include "platform/dos_services.h"
#include "platform/video_bios.h"

void print_role(MessageRole role)
{
    DosServices::print_string(active_profile->catalogue[role]);
}

static uint8_t hex_character(uint8_t digit)
{
    return digit < 10 ? uint8_t('0' + digit) : uint8_t('A' - 10 + digit);
}

void print_hex_byte(uint8_t value)
{
    DosServices::print_char(hex_character(value >> 4));
    DosServices::print_char(hex_character(value & 0x0F));
}

void print_mode_line()
{
    // The Japanese texts follow the English ones in the role order.
    const uint8_t japanese = run_state.environment == ENV_JAPANESE ? 1 : 0;
    print_role(MessageRole(MSG_CURRENT_MODE_EN + japanese));
    print_hex_byte(VideoBios::get_mode());
    print_role(MessageRole(MSG_MODE_SUFFIX_EN + japanese));
    print_role(MSG_NEWLINE);
}
