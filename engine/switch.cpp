#include "engine/engine.h"
#include "engine/internal.h"
#include "platform/dos_services.h"
#include "platform/video_bios.h"

static constexpr uint16_t CODE_PAGE_US = 437;
static constexpr uint16_t CODE_PAGE_JAPANESE = 932;

// The words written over positions -2, 0 and +2 of the lead-byte table,
// low byte first. The Japanese length 6 counts both ranges and the end
// pair that DOS already keeps at +4; the US content (all zero) makes
// range 1 the end.
//
//     position    -2 -1    0  +1    +2 +3    +4 +5
//     table       length   range 1  range 2  end pair (DOS's, never written)
//     Japanese    06 00    81 9F    E0 FC    00 00
//     US          00 00    00 00    00 00    00 00
//
// JAPANESE_TABLE[i] goes to position -2 + 2i, ANDed with the mask: -1
// (FFFFh) keeps each word, the Japanese content; 0 clears each, the US one.
static constexpr uint16_t JAPANESE_TABLE[3] = {0x0006, 0x9F81, 0xFCE0};

static bool code_page_switching_allowed()
{
    // The version must qualify too, but nls_flag becomes FFh only when it
    // does (probe_nls_support), so the flag alone gives the same answer.
    return run_state.nls_flag == 0xFF;
}

// Whether DOS took the code page is not examined: the ranges are written
// either way, and the confirmation follows.
static void set_code_page(uint16_t code_page)
{
    if (code_page_switching_allowed())
        DosServices::set_global_code_page(code_page);
}

// The Japanese content (mask -1, every bit kept), or the US one (mask 0:
// every word zero). Signed, so that -1 is passed as a register decremented
// from 0 rather than as a 32-bit constant.
static void write_lead_table(int16_t mask)
{
    // No test for a missing table: without one the run ends at start-up
    // (run_program), before any switch.
    // Ended by the position, a byte compare, rather than by the word
    // pointer, a 32-bit one.
    const uint16_t* word = JAPANESE_TABLE;
    for (int8_t position = -2; position <= 2; position = int8_t(position + 2)) {
        DosServices::write_table_word(run_state.lead_table_segment, run_state.lead_table_offset, position,
                                      uint16_t(*word & mask));
        ++word;
    }
}

void prepare_japanese()
{
    // Moving between Normal and V-Text needs only the video mode.
    if (run_state.environment == ENV_JAPANESE)
        return;
    set_code_page(CODE_PAGE_JAPANESE);
    write_lead_table(-1);
}

uint8_t switch_to_japanese(uint8_t target)
{
    run_state.target_mode = target;
    prepare_japanese();
    // The banner follows the mode change, so that it appears on the new screen.
    VideoBios::set_mode(run_state.target_mode);
    if (run_state.target_mode == MODE_NORMAL)
        print_banner_then<MSG_CHANGED_NORMAL>();
    else
        print_banner_then<MSG_CHANGED_VTEXT>();
    return 0;
}

uint8_t switch_to_us()
{
    // 437 is set again even from the US environment; only the table is left alone then.
    set_code_page(CODE_PAGE_US);
    if (run_state.environment != ENV_US)
        write_lead_table(0);
    VideoBios::set_mode(MODE_NORMAL);
    print_banner_then<MSG_CHANGED_US>();
    return 0;
}
