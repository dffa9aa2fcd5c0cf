/* KOBU.COM: a flat image that DOS loads at PSP:0100h. */
ENTRY(_start)

SECTIONS
{
    __header_size = 0;
    INCLUDE image.ld

    __file_size = __image_end - 0x100;
    /* __size_budget comes from the build (cmake/size-budgets.cmake). */
    ASSERT(__file_size <= __size_budget, "KOBU.COM is larger than its size budget (cmake/size-budgets.cmake)")
}
