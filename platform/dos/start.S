// Start-up of the DOS programs. DOS enters here at PSP:0100h with
// CS = DS = ES = SS = the PSP (a .COM, or the .COM-shaped MZ header).
    .code16
    .section .text.startup_entry, "ax", @progbits
    .globl _start
_start:
    // Everything up to is_386 runs on any x86, so that an 8086, 186 or 286
    // is told rather than hung by the first 386 instruction: no operand- or
    // address-size prefix, no instruction newer than the 8086.
    //
    // FLAGS bits 12-15 tell the processor: an 8086 or 186 always reads
    // them as 1, a 286 in real mode always as 0; a 386 keeps bits 12-14
    // (IOPL and NT) as written, and bit 15 as 0. So bits 12-14 are written
    // as 1 and bit 15 as 0, and read back: a 386 or later sees a positive,
    // non-zero high nibble. (Under a V86 monitor the IOPL may stay as it
    // was, but NT is still written, so a 386 is still seen.)
    pushf                   // the caller's FLAGS, put back below (IF!)
    mov $0x70, %ah          // NT and IOPL 3, bit 15 clear; IF, DF, TF and OF
    push %ax                // clear for the three instructions this lasts;
    popf                    // the low byte (AL, whatever DOS left) is only
    pushf                   // arithmetic flags, so it is not read first
    pop %ax
    popf
    // Bits 8-11 read back as written (0), so AH alone tells: F0h on an
    // 8086 or 186 (negative), 0 on a 286, 40h-70h on a 386 (positive).
    test %ah, %ah           // clears OF, so jg means: not zero, not negative
    jg is_386
    // Too old: the banner and the line the program gives (program_banner,
    // cpu_refusal_line), through INT 21h AH=09h, then INT 21h AH=4Ch with
    // exit code 3. Not through the print helpers, which are 386 code;
    // nothing of the run state (not yet cleared) is read. AH is loaded
    // again, as DOS answers in AX.
    mov $program_banner, %dx
    mov $0x09, %ah
    int $0x21
    mov $cpu_refusal_line, %dx
    mov $0x09, %ah
    int $0x21
    mov $0x4C03, %ax
    int $0x21
is_386:
    cld
    // DOS does not clear memory behind the image. Of the run state only
    // its first word is read before it is written (engine/run_state.h,
    // which asserts where it lies).
    xor %ax, %ax
    mov %ax, run_state
    // Code built with -m16 addresses the stack through ESP; DOS sets only
    // its low half. EBP needs nothing: the compiled code keeps no frame
    // pointer, and a frame pointer would be loaded from ESP anyway.
    movzwl %sp, %esp
    // program_main follows (the linker script puts it here), so the start-up
    // code runs on into it; the run ends through INT 21h AH=4Ch.
