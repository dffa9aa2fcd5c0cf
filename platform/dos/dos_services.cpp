// DosServices on a real DOS, one small function per service.
//
// Calling convention of the DOS build: the image is a tiny-model program
// (CS = DS = ES = SS = the PSP), so a near pointer's low 16 bits are its
// offset in DS. Far accesses go through FS, which the compiled code never
// uses and which DOS neither keeps nor expects anything of. Every asm
// statement names each register the service changes.
#include "platform/dos/dos_only.h"
#include "platform/dos_services.h"

const uint8_t* DosServices::command_tail()
{
    // PSP:0080h; DS addresses the PSP in a tiny-model program.
    return reinterpret_cast<const uint8_t*>(0x80);
}

// The two services that nearly every output goes through are tiny
// helpers reached with a 3-byte near call: the compiled code's own calls
// are 32-bit (6 bytes plus a 2-byte return), and an inline INT 21h needs
// AX loaded at every place. The helpers end in a 16-bit ret, which pops
// exactly what the 16-bit call pushed.
asm(".section .text.dos_print_helpers,\"ax\",@progbits\n"
    // INT 21h AH=02h, display character in DL; AL comes back as the character.
    "dos_print_char:\n"
    "    movb $0x02, %ah\n"
    "    int $0x21\n"
    "    ret\n"
    // INT 21h AH=09h, display string at DS:DX ended by \"$\"; AL comes back
    // as 24h. The text's offset is the word behind the call (the call site
    // is pictured in platform/dos/print_text.h), which the helper reads
    // through its return address and then steps over. It is
    // 8086 code, as the start-up code uses it before the processor check
    // has passed.
    ".globl dos_print_text\n"
    "dos_print_text:\n"
    "    pop %ax\n"           // the return address: where the offset stands
    "    xchg %ax, %bx\n"     // AX keeps BX meanwhile
    "    mov (%bx), %dx\n"
    "    inc %bx\n"
    "    inc %bx\n"
    "    push %bx\n"          // where ret goes on
    "    xchg %ax, %bx\n"     // BX as it was
    ".Ldos_print_dx:\n"
    "    movb $0x09, %ah\n"
    "    int $0x21\n"
    "    ret\n"
    // The same on the program's banner (program_banner, which the program
    // defines), its most printed text: a 3-byte call at each print, not 5.
    // 8086 code too, for the start-up code.
    ".globl dos_print_banner\n"
    "dos_print_banner:\n"
    "    mov $program_banner, %dx\n"
    "    jmp .Ldos_print_dx\n");

// INT 21h AH=09h, display string at DS:DX ended by "$". The catalogue's
// texts go through dos_print_constant_text instead (platform/dos/print_text.h).
void DosServices::print_string(const char* text)
{
    asm volatile("movb $0x09, %%ah\n\t"
                 "int $0x21"
                 :
                 : "d"(text)
                 : "eax", "cc", "memory");
}

void DosServices::print_char(uint8_t character)
{
    asm volatile("call dos_print_char" : : "d"(character) : "eax", "cc", "memory");
}

// INT 21h AH=4Ch, terminate with return code AL.
void DosServices::terminate(uint8_t exit_code)
{
    uint16_t ax_after;
    asm volatile("movb $0x4C, %%ah\n\t"
                 "int $0x21"
                 : "=a"(ax_after)
                 : "a"(exit_code));
    __builtin_unreachable();
}

// INT 21h AX=3000h, get DOS version: AL major, AH minor; BX and CX are the OEM and serial.
DosVersion DosServices::get_version()
{
    uint16_t ax = 0x3000;
    asm volatile("int $0x21" : "+a"(ax) : : "ebx", "ecx");
    return DosVersion{uint8_t(ax), uint8_t(ax >> 8)};
}

// INT 21h AX=4412h, entered with carry set: only a DOS that knows the
// call clears it, whatever it leaves in the registers.
bool DosServices::probe_dos_type()
{
    uint16_t ax = 0x4412;
    bool carry;
    asm volatile("stc\n\t"
                 "int $0x21"
                 : "+a"(ax), "=@ccc"(carry)
                 :
                 : "ebx", "ecx", "edx", "memory");
    return !carry;
}

// INT 21h AX=6300h, get DBCS lead-byte table: DS:SI, preset to 0000h:0000h
// so that a DOS without the call is seen to leave DS at 0.
LeadByteTable DosServices::get_lead_byte_table()
{
    uint16_t ax = 0x6300;
    uint16_t segment;
    uint16_t offset;
    bool carry;
    asm volatile("push %%ds\n\t"
                 "xor %%si, %%si\n\t"
                 "mov %%si, %%ds\n\t"
                 "int $0x21\n\t"
                 "mov %%ds, %[segment]\n\t"
                 "pop %%ds"
                 : "+a"(ax), "=S"(offset), [segment] "=r"(segment), "=@ccc"(carry)
                 :
                 : "memory");
    if (carry || segment == 0)
        return LeadByteTable{0, 0, 0};
    uint8_t first_byte;
    asm("mov %[segment], %%fs\n\t"
        "movb %%fs:(%[offset]), %[first]"
        : [first] "=c"(first_byte)
        : [segment] "r"(segment), [offset] "S"(offset)
        : "memory");
    return LeadByteTable{segment, offset, first_byte};
}

// INT 21h AX=6601h, get global code page: BX active, DX system.
uint16_t DosServices::get_global_code_page()
{
    uint16_t ax = 0x6601;
    uint16_t code_page;
    asm volatile("int $0x21" : "+a"(ax), "=b"(code_page) : : "edx", "memory");
    return code_page;
}

// INT 21h AX=6602h, set global code page: BX active, DX system.
void DosServices::set_global_code_page(uint16_t code_page)
{
    uint16_t ax = 0x6602;
    asm volatile("movw %%bx, %%dx\n\t"
                 "int $0x21"
                 : "+a"(ax)
                 : "b"(code_page)
                 : "edx", "memory");
}

// INT 2Fh AX=1400h, NLSFUNC installation check: AL = FFh when installed.
uint8_t DosServices::nlsfunc_query()
{
    uint16_t ax = 0x1400;
    asm volatile("int $0x2F" : "+a"(ax) : : "memory");
    return uint8_t(ax);
}

// A word store into DOS's lead-byte table, `position` bytes from its first
// range. The segment stays as DOS gave it unless the offset and the
// position cross the start or the end of its 64 KB; then one paragraph
// moves between offset and segment, so that position -2 of a table at
// offset 0 or 1 lands in front of it rather than 64 KB away, and a table
// in the high memory area (segment FFFFh) is never folded below 1 MB.
void DosServices::write_table_word(uint16_t segment, uint16_t offset, int8_t position, uint16_t word)
{
    // -1 when the store falls below the start of the offset's 64 KB, 1 when
    // past its end, else 0.
    const int32_t linear_offset = int32_t(offset) + position;
    const int16_t crossed = int16_t(linear_offset >> 16);
    segment = uint16_t(segment + crossed);
    const uint16_t at = uint16_t(linear_offset - crossed * 16);
    asm volatile("movw %[segment], %%fs\n\t"
                 "movw %[word], %%fs:(%[at])"
                 :
                 : [segment] "r"(segment), [at] "b"(at), [word] "r"(word)
                 : "memory");
}
