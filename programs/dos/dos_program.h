// What a DOS program is made of: its one profile, seen by the compiler as a
// constant, the engine, and the real DOS platform. DEFINE_DOS_PROGRAM(profile)
// defines, for that profile:
// - active_profile, the engine's pointer to the profile (engine/engine.h);
// - print_role for every role: nothing for a role whose text is empty,
//   else a near call to dos_print_text with the text's offset behind it
//   (platform/dos/print_text.h), the offset a constant of this file's compile, not a finding of the
//   optimiser, so every optimisation level builds; the banner's is a call
//   to dos_print_banner, which finds it as program_banner;
// - print_banner_then for every role: the banner and the role's text in
//   one 5-byte call, or the banner alone when the text is empty;
// - the symbols program_banner and cpu_refusal_line: the banner, and the
//   line that the start-up code (platform/dos/start.S) prints behind it on
//   a processor older than the 386, before the engine runs. The start-up code knows neither the
//   engine nor the profiles; the function that defines the symbols is
//   never called, and the link drops it;
// - program_main, which the start-up code runs on into. The run ends
//   through INT 21h AH=4Ch inside run_program. (Declared [[noreturn]],
//   program_main would keep run_program as a call of its own.)
#pragma once

#include "engine/engine.h"
#include "platform/dos/print_text.h"

#define DEFINE_DOS_PROGRAM(profile)                                                               \
    const BuildProfile* active_profile = &profile;                                                \
                                                                                                  \
    template <MessageRole role> void print_role()                                                 \
    {                                                                                             \
        static constexpr const char* text = profile.catalogue[role];                              \
        if constexpr (is_empty_text(profile.catalogue[role]))                                     \
            return;                                                                               \
        else if constexpr (role == MSG_BANNER)                                                    \
            dos_print_banner();                                                                   \
        else                                                                                      \
            dos_print_constant_text<text>();                                                      \
    }                                                                                             \
                                                                                                  \
    template <MessageRole role> void print_banner_then()                                          \
    {                                                                                             \
        static constexpr const char* text = profile.catalogue[role];                              \
        if constexpr (is_empty_text(profile.catalogue[role]))                                     \
            dos_print_banner();                                                                   \
        else                                                                                      \
            dos_print_banner_then_text<text>();                                                   \
    }                                                                                             \
                                                                                                  \
    [[gnu::used]] static void define_start_up_texts()                                             \
    {                                                                                             \
        static constexpr const char* banner = profile.catalogue[MSG_BANNER];                      \
        static constexpr const char* line = profile.catalogue[MSG_NEEDS_386];                     \
        asm(".globl program_banner\n\t"                                                          \
            ".set program_banner, %c0\n\t"                                                       \
            ".globl cpu_refusal_line\n\t"                                                         \
            ".set cpu_refusal_line, %c1"                                                          \
            :                                                                                     \
            : "i"(banner), "i"(line));                                                            \
    }                                                                                             \
                                                                                                  \
    extern "C" void program_main()                                                                \
    {                                                                                             \
        run_program(profile);                                                                     \
    }
