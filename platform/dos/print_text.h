// INT 21h AH=09h on a text whose address is a compile-time constant: the
// way a DOS program prints its catalogue's texts (programs/dos). Not for
// the engine, which prints through print_role.
#pragma once

#include "platform/dos/dos_only.h"

// The call site, 5 bytes where loading DX and AH and an INT 21h would
// take 7 at each print:
//
//     E8 lo hi    call dos_print_text (rel16, a 16-bit near call)
//     xx yy       the text's offset in DS (= CS, tiny model)
//
// dos_print_text (platform/dos/dos_services.cpp) reads the offset word at
// its return address into DX, moves the return address behind the word
// and returns there after INT 21h. It keeps every register, the 32-bit
// ones whole, whatever DOS changes. `text` is a reference to a constant,
// so the offset is an immediate at every optimisation level; anything
// else does not compile ("i").
template <const char* const& text>
[[gnu::always_inline]] inline void dos_print_constant_text()
{
    asm volatile("call dos_print_text\n\t"
                 ".word %c[text]"
                 :
                 : [text] "i"(text)
                 : "cc", "memory");
}

// The banner and then `text`, in one 5-byte call where the two prints
// would take 8: dos_print_banner_then_text prints the banner and goes on
// into dos_print_text, which finds the offset behind this call.
template <const char* const& text>
[[gnu::always_inline]] inline void dos_print_banner_then_text()
{
    asm volatile("call dos_print_banner_then_text\n\t"
                 ".word %c[text]"
                 :
                 : [text] "i"(text)
                 : "cc", "memory");
}

// The banner's print: 3 bytes, as dos_print_banner finds the text itself.
// It keeps every register too.
[[gnu::always_inline]] inline void dos_print_banner()
{
    asm volatile("call dos_print_banner" : : : "cc", "memory");
}
