/* KOBU.COM: a flat image that DOS loads at PSP:0100h. */
ENTRY(_start)

SECTIONS
{
    __header_size = 0;
    INCLUDE image.ld

    __file_size = __image_end - 0x100;
}
