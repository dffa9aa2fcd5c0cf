/* The image itself, shared by the .EXE and the .COM: code, then constant
 * texts and tables, then data, all at PSP:0100h on; the zeroed data
 * behind it takes no room in the file. */
    .text 0x100 : AT(__header_size)
    {
        KEEP(*(.text.startup_entry))
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    __image_end = .;
    .bss (NOLOAD) :
    {
        __bss_start = .;
        *(.bss .bss.*) *(COMMON)
        __bss_end = .;
    }

    /* Paragraphs from the image's end to the top of the 64 KB segment,
     * where the stack lives. */
    __min_paragraphs = (0x10000 - __image_end + 15) / 16;
    ASSERT(__bss_end <= 0xF000, "the image leaves less than 4 KB of stack")

    /DISCARD/ : { *(.comment) *(.eh_frame*) *(.note*) *(.debug*) }
