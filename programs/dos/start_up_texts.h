// The texts the start-up code (platform/dos/start.S) prints on a processor
// older than the 386, before anything of the engine runs. The start-up code
// knows neither the engine nor the profiles: the program hands it the two
// texts' addresses as the symbols cpu_refusal_banner and cpu_refusal_line.
#pragma once

#include "engine/messages.h"

// Defines the two symbols for `profile`'s banner and MSG_NEEDS_386 text. Its
// one use is the definition; the function itself is never called, and the
// link drops it.
#define DEFINE_START_UP_TEXTS(profile)                                                            \
    [[gnu::used]] static void define_start_up_texts()                                             \
    {                                                                                             \
        asm(".globl cpu_refusal_banner\n\t"                                                       \
            ".set cpu_refusal_banner, %c0\n\t"                                                    \
            ".globl cpu_refusal_line\n\t"                                                         \
            ".set cpu_refusal_line, %c1"                                                          \
            :                                                                                     \
            : "i"(profile.catalogue[MSG_BANNER]), "i"(profile.catalogue[MSG_NEEDS_386]));         \
    }
