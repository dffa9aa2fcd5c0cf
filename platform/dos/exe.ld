/* TAZU.EXE: a 32-byte MZ header in front of a .COM-shaped image.
 *
 * CS and SS are FFF0h relative to the load segment, which DOS places 10h
 * paragraphs behind the PSP, so the image runs at PSP:0100h with the stack
 * at PSP:FFFEh, exactly as a .COM does; no relocation is needed. */
ENTRY(_start)

SECTIONS
{
    .mz_header 0 : AT(0)
    {
        SHORT(0x5A4D)                      /* "MZ" */
        SHORT(__file_size % 512)           /* bytes in the last 512-byte page */
        SHORT((__file_size + 511) / 512)   /* 512-byte pages in the file */
        SHORT(0)                           /* relocation entries */
        SHORT(2)                           /* header size in paragraphs */
        SHORT(__min_paragraphs)            /* memory needed behind the image */
        SHORT(0xFFFF)                      /* memory wanted: all there is */
        SHORT(0xFFF0)                      /* SS, relative to the load segment */
        SHORT(0xFFFE)                      /* SP */
        SHORT(0)                           /* checksum, unused by DOS */
        SHORT(0x0100)                      /* IP */
        SHORT(0xFFF0)                      /* CS, relative to the load segment */
        SHORT(0x001C)                      /* relocation table offset */
        SHORT(0)                           /* overlay number */
        LONG(0)                            /* pad to 32 bytes: two paragraphs */
    }

    __header_size = 32;
    INCLUDE image.ld

    __file_size = __header_size + (__image_end - 0x100);
    ASSERT(SIZEOF(.mz_header) == __header_size, "the MZ header must be two paragraphs")
}
