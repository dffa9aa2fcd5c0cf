// Start-up of the DOS programs. DOS enters here at PSP:0100h with
// CS = DS = ES = SS = the PSP (a .COM, or the .COM-shaped MZ header).
    .code16
    .section .text.startup_entry, "ax", @progbits
    .globl _start
_start:
    cld
    // DOS does not clear memory behind the image: the run state starts at zero.
    mov $__bss_start, %di
    mov $__bss_words, %cx
    xor %ax, %ax
    rep stosw
    // Code built with -m16 addresses the stack through ESP; DOS sets only
    // its low half. EBP needs nothing: the compiled code keeps no frame
    // pointer, and a frame pointer would be loaded from ESP anyway.
    movzwl %sp, %esp
    // program_main follows (the linker script puts it here), so the start-up
    // code runs on into it; the run ends through INT 21h AH=4Ch.
