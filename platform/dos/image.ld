/* The image itself, shared by the .EXE and the .COM: code, then constant
 * texts and tables, then data, all at PSP:0100h on; the zeroed data
 * behind it takes no room in the file. */
    .text 0x100 : AT(__header_size)
    {
        KEEP(*(.text.startup_entry))
        __startup_end = .;
        /* The start-up code runs on into the program's entry, through the
         * NOPs that fill an alignment gap (the -O2 build aligns functions). */
        KEEP(*(.text.program_main))
        *(.text .text.*)
    } =0x90909090
    /* The catalogue's texts apart from other constant data, so that the
     * size report reads their bytes from the map. */
    .texts : { *(.rodata.*_texts) }
    /* Byte-aligned: the 386 reads a word at any address, and a padding
     * byte would be a wasted one. */
    .rodata : SUBALIGN(1) { *(.rodata .rodata.*) }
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
    ASSERT(program_main >= __startup_end && program_main < __startup_end + 16,
           "program_main must follow the start-up code")
    ASSERT(__bss_end <= 0xF000, "the image leaves less than 4 KB of stack")

    /DISCARD/ : { *(.comment) *(.eh_frame*) *(.note*) *(.debug*) }
