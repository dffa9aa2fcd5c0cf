// DosServices on a real DOS, one small function per service.
//
// Calling convention of the DOS build: the image is a tiny-model program
// (CS = DS = ES = SS = the PSP), so a near pointer's low 16 bits are its
// offset in DS. Far accesses go through FS, which the compiled code never
// uses and which DOS neither keeps nor expects anything of.
//
// What a service may change is its contract in pcsim
// (SERVICE_CONTRACTS, tools/pcsim/service_contracts.h), from the interrupt reference: its
// answers, what it leaves undefined, and, for every service, the upper
// halves of the 32-bit registers, which no 16-bit DOS or BIOS promises
// to keep while the code built with -m16 keeps values there. So every asm
// statement that raises an interrupt names each general register but ESP
// as an output or a clobber (an input only is not enough: the compiler
// would take the register as unchanged); the print helpers instead keep
// every register themselves, as they are called from many places.
#include "platform/dos/dos_only.h"
#include "platform/dos_services.h"

const uint8_t* DosServices::command_tail()
{
    // PSP:0080h; DS addresses the PSP in a tiny-model program.
    return reinterpret_cast<const uint8_t*>(0x80);
}

// The services that nearly every output goes through are helpers reached
// with a 3-byte near call, ending in a 16-bit ret, which pops exactly what
// the 16-bit call pushed (the compiled code's own calls are 32-bit, 6
// bytes plus a 2-byte return). Each keeps every register, the 32-bit ones
// whole (PUSHAD, POPAD), but AX where it answers, so that no print costs
// its caller a register. They are 386 code, so the start-up code's
// refusal on an older processor prints without them.
asm(".section .text.dos_service_helpers,\"ax\",@progbits\n"
    // The program's banner (program_banner, which the program defines),
    // its most printed text: a 3-byte call at each print, not 5.
    ".globl dos_print_banner\n"
    "dos_print_banner:\n"
    "    pushal\n"
    "    mov $program_banner, %dx\n"
    "    jmp .Ldos_print_dx\n"
    // The banner, then the text whose offset is behind the call: the
    // return address is dos_print_text's own once the banner is printed.
    ".globl dos_print_banner_then_text\n"
    "dos_print_banner_then_text:\n"
    "    call dos_print_banner\n"
    "    jmp dos_print_text\n"
    // INT 21h AH=02h, display character in DL.
    "dos_print_char:\n"
    "    pushal\n"
    "    movb $0x02, %ah\n"
    "    jmp .Ldos_int21_keeping_all\n"
    // INT 21h AH=09h, display string at DS:DX ended by \"$\". The text's
    // offset is the word behind the call (the call site is pictured in
    // platform/dos/print_text.h), which the helper reads through its
    // return address, 32 bytes up behind the saved registers, and then
    // steps over. LODSW counts up: the compiled code keeps DF clear.
    ".globl dos_print_text\n"
    "dos_print_text:\n"
    "    pushal\n"
    "    mov %sp, %bp\n"
    "    mov 32(%bp), %si\n"   // the return address, above PUSHAD's 32 bytes: where the offset stands
    "    lodsw\n"
    "    mov %si, 32(%bp)\n"   // where ret goes on
    "    xchg %ax, %dx\n"
    ".Ldos_print_dx:\n"
    "    movb $0x09, %ah\n"
    ".Ldos_int21_keeping_all:\n"
    "    int $0x21\n"
    "    popal\n"
    "    ret\n");

// INT 21h AH=09h, display string at DS:DX ended by "$". The catalogue's
// texts go through dos_print_constant_text instead (platform/dos/print_text.h).
void DosServices::print_string(const char* text)
{
    asm volatile("pushal\n\t"
                 "movb $0x09, %%ah\n\t"
                 "int $0x21\n\t"
                 "popal"
                 :
                 : "d"(text)
                 : "memory");
}

// INT 21h AH=02h, display character in DL.
void DosServices::print_char(uint8_t character)
{
    asm volatile("call dos_print_char" : : "d"(character) : "cc", "memory");
}

// INT 21h AH=4Ch, terminate with return code AL.
void DosServices::terminate(uint8_t exit_code)
{
    asm volatile("movb $0x4C, %%ah\n\t"
                 "int $0x21"
                 :
                 : "a"(exit_code));
    __builtin_unreachable();
}

// INT 21h AX=3000h, get DOS version: AL major, AH minor; BX and CX are the OEM and serial.
DosVersion DosServices::get_version()
{
    uint16_t ax = 0x3000;
    asm volatile("int $0x21" : "+a"(ax) : : "ebx", "ecx", "edx", "esi", "edi", "ebp", "memory");
    return DosVersion{uint8_t(ax), uint8_t(ax >> 8)};
}

// INT 21h AX=4412h, entered with carry set: only a DOS that knows the
// call clears it, whatever it leaves in the registers. The carry comes
// out as AX (0 or FFFFh): a flag output needs a register of its own, and
// every register is the service's.
bool DosServices::probe_dos_type()
{
    uint16_t ax = 0x4412;
    asm volatile("stc\n\t"
                 "int $0x21\n\t"
                 "sbb %%ax, %%ax"
                 : "+a"(ax)
                 :
                 : "edx", "ebx", "ecx", "esi", "edi", "ebp", "cc", "memory");
    return ax == 0;
}

// INT 21h AX=6300h, get DBCS lead-byte table: DS:SI, preset to 0000h:0000h
// so that a DOS without the call is seen to leave DS at 0. The carry comes
// out as AX (0 or FFFFh), as for the type probe.
LeadByteTable DosServices::get_lead_byte_table()
{
    uint16_t carry = 0x6300;
    uint16_t segment;
    uint16_t offset;
    asm volatile("push %%ds\n\t"
                 "xor %%si, %%si\n\t"
                 "mov %%si, %%ds\n\t"
                 "int $0x21\n\t"
                 "mov %%ds, %[segment]\n\t"
                 "pop %%ds\n\t"
                 "sbb %%ax, %%ax"
                 : "+a"(carry), "=S"(offset), [segment] "=c"(segment)
                 :
                 : "ebx", "edx", "edi", "ebp", "cc", "memory");
    if (carry != 0 || segment == 0)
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
    asm volatile("int $0x21"
                 : "+a"(ax), "=b"(code_page)
                 :
                 : "edx", "ecx", "esi", "edi", "ebp", "cc", "memory");
    return code_page;
}

// INT 21h AX=6602h, set global code page: BX active, DX system; whether
// DOS took it (the carry, AX the error) is not examined.
void DosServices::set_global_code_page(uint16_t code_page)
{
    uint16_t ax = 0x6602;
    asm volatile("movw %%bx, %%dx\n\t"
                 "int $0x21"
                 : "+a"(ax), "+b"(code_page)
                 :
                 : "edx", "ecx", "esi", "edi", "ebp", "cc", "memory");
}

// INT 2Fh AX=1400h, NLSFUNC installation check: AL = FFh when installed.
uint8_t DosServices::nlsfunc_query()
{
    uint16_t ax = 0x1400;
    asm volatile("int $0x2F" : "+a"(ax) : : ALL_BUT_EAX_CLOBBERED, "cc", "memory");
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
