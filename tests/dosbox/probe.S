// DBXPROBE.COM: asks DOS and the BIOS what the programs ask them, and
// prints the raw answers as hexadecimal, so that a DOS's model can be
// written down from measurements instead of from memory.
//
// First character of the tail: none or F, the DOS and BIOS facts;
// T, the command tail as DOS passed it; B, every BIOS mode 00h-FFh set
// from mode 03h and read back, with the rows-minus-one byte it leaves; V, every VBE mode 000h-FFFh likewise;
// S, a sentinel 5Ah A5h stored at offset FFFEh of the lead-byte table's
// segment, where a 16-bit wrap of position -2 would write.
    .code16
    .text
    .globl _start
_start:
    cld
    mov $0x81, %si
1:  lodsb
    cmp $' ', %al
    je 1b
    and $0xDF, %al             // upper case
    cmp $'T', %al
    je tail
    cmp $'B', %al
    je bios_scan
    cmp $'V', %al
    je vesa_scan
    cmp $'S', %al
    je sentinel
    jmp facts

// ---- output helpers: every one keeps all registers but the flags ----
put_char:                       // AL
    push %ax
    push %dx
    mov %al, %dl
    mov $0x02, %ah
    int $0x21
    pop %dx
    pop %ax
    ret
put_text:                       // SI at a zero-ended text
    push %ax
    push %si
2:  lodsb
    test %al, %al
    jz 3f
    call put_char
    jmp 2b
3:  pop %si
    pop %ax
    ret
put_hex8:                       // AL
    push %ax
    push %ax
    shr $4, %al
    call put_digit
    pop %ax
    call put_digit
    pop %ax
    ret
put_digit:
    push %ax
    and $0x0F, %al
    add $'0', %al
    cmp $'9', %al
    jbe 4f
    add $7, %al
4:  call put_char
    pop %ax
    ret
put_hex16:                      // AX
    xchg %al, %ah
    call put_hex8
    xchg %al, %ah
    call put_hex8
    ret
put_blank:
    push %ax
    mov $' ', %al
    call put_char
    pop %ax
    ret
put_newline:
    push %ax
    mov $0x0D, %al
    call put_char
    mov $0x0A, %al
    call put_char
    pop %ax
    ret
put_carry:                      // prints "CF=1" or "CF=0" for the carry flag on entry
    push %ax
    push %si
    mov $text_cf0, %si
    jnc 5f
    mov $text_cf1, %si
5:  call put_text
    pop %si
    pop %ax
    ret
exit:
    mov $0x4C00, %ax
    int $0x21

// ---- T: the tail ----
tail:
    call put_tail
    jmp exit
put_tail:
    mov $text_tail, %si
    call put_text
    mov $0x80, %si
    xor %cx, %cx
    mov (%si), %cl
    inc %cx                    // the count, the characters and the CR
    inc %cx
6:  lodsb
    call put_hex8
    call put_blank
    loop 6b
    call put_newline
    ret

// ---- S: the sentinel ----
sentinel:
    push %ds
    xor %si, %si
    mov %si, %ds
    mov $0x6300, %ax
    int $0x21
    mov %ds, %bx
    pop %ds
    mov %bx, %es
    movw $0xA55A, %es:0xFFFE
    mov $text_sentinel, %si
    call put_text
    mov %es:0xFFFE, %al
    call put_hex8
    call put_blank
    mov %es:0xFFFF, %al
    call put_hex8
    call put_newline
    jmp exit

// ---- F: facts ----
facts:
    call put_tail
    mov $text_version, %si      // INT 21h AX=3000h
    call put_text
    mov $0x3000, %ax
    int $0x21
    call put_hex16
    call put_newline

    mov $text_type, %si         // INT 21h AX=4412h, carry set on entry
    call put_text
    mov $0x4412, %ax
    xor %bx, %bx
    stc
    int $0x21
    call put_carry
    call put_blank
    call put_hex16
    call put_newline

    mov $text_nlsfunc, %si      // INT 2Fh AX=1400h
    call put_text
    mov $0x1400, %ax
    int $0x2F
    call put_hex16
    call put_newline

    mov $text_cp_get, %si       // INT 21h AX=6601h
    call put_text
    call get_code_page

    mov $text_cp_set, %si       // INT 21h AX=6602h BX=DX=932, then 6601h again
    call put_text
    mov $0x6602, %ax
    mov $932, %bx
    mov $932, %dx
    stc
    int $0x21
    call put_carry
    call put_blank
    call put_hex16
    call put_newline
    mov $text_cp_get, %si
    call put_text
    call get_code_page

    mov $text_dbcs, %si         // INT 21h AX=6300h, DS:SI preset 0000h:0000h
    call put_text
    push %ds
    xor %si, %si
    mov %si, %ds
    mov $0x6300, %ax
    stc
    int $0x21
    mov %ds, %bx
    pop %ds
    call put_carry
    call put_blank
    call put_hex16              // AX
    call put_blank
    mov %bx, %ax
    call put_hex16              // DS
    mov $':', %al
    call put_char
    mov %si, %ax
    call put_hex16              // SI
    call put_newline
    // The table's bytes from position -2 to +9, read through the
    // normalised linear address so that offset 0 does not wrap.
    mov %bx, %es
    mov %si, %di
    mov $text_table, %si
    call put_text
    mov %es, %ax
    mov %di, %dx
    call linear_minus_two       // FS:BX = table - 2
    mov $12, %cx
7:  mov %fs:(%bx), %al
    call put_hex8
    call put_blank
    inc %bx
    loop 7b
    call put_newline
    // The two bytes that a 16-bit wrap of position -2 would hit.
    mov $text_wrap, %si
    call put_text
    mov %di, %bx
    sub $2, %bx
    mov %es:(%bx), %al
    call put_hex8
    call put_blank
    mov %es:1(%bx), %al
    call put_hex8
    call put_newline

    mov $text_mode, %si         // INT 10h AH=0Fh
    call put_text
    mov $0x0F00, %ax
    xor %bx, %bx
    int $0x10
    call put_hex16
    call put_blank
    mov %bx, %ax
    call put_hex16
    call put_newline

    mov $text_bda, %si          // 0040h:0049h and 0040h:0084h
    call put_text
    mov $0x40, %ax
    mov %ax, %fs
    mov %fs:0x49, %al
    call put_hex8
    call put_blank
    mov %fs:0x84, %al
    call put_hex8
    call put_newline

    mov $text_status, %si       // INT 10h AX=1D02h, BX=0000h and BX=1234h
    call put_text
    mov $0x1D02, %ax
    xor %bx, %bx
    int $0x10
    mov %bx, %ax
    call put_hex16
    call put_blank
    mov $0x1D02, %ax
    mov $0x1234, %bx
    int $0x10
    mov %bx, %ax
    call put_hex16
    call put_newline

    // A byte written to 0040h:0049h: what AH=0Fh reports next.
    mov $text_virtual, %si
    call put_text
    mov $0x40, %ax
    mov %ax, %fs
    mov %fs:0x49, %cl
    movb $0x70, %fs:0x49
    mov $0x0F00, %ax
    int $0x10
    call put_hex8
    mov %cl, %fs:0x49
    call put_newline
    jmp exit

get_code_page:
    mov $0x6601, %ax
    xor %bx, %bx
    xor %dx, %dx
    stc
    int $0x21
    call put_carry
    call put_blank
    call put_hex16
    call put_blank
    mov %bx, %ax
    call put_hex16
    call put_blank
    mov %dx, %ax
    call put_hex16
    call put_newline
    ret

// AX:DX = segment:offset; returns FS:BX at the linear address less 2.
linear_minus_two:
    push %eax
    push %edx
    movzwl %ax, %eax
    shl $4, %eax
    movzwl %dx, %edx
    add %edx, %eax
    sub $2, %eax
    mov %ax, %bx
    and $0x0F, %bx
    shr $4, %eax
    mov %ax, %fs
    pop %edx
    pop %eax
    ret

// ---- B: BIOS modes, "mm:rr:hh" for each mode mm: the mode rr that AH=0Fh reports, 0040h:0084h ----
bios_scan:
    xor %cx, %cx
8:  mov $0x0003, %ax
    int $0x10
    mov %cl, %al
    mov $0x00, %ah
    int $0x10
    mov $0x0F00, %ax
    push %cx
    int $0x10
    pop %cx
    mov %al, %dl
    mov $0x40, %ax
    mov %ax, %fs
    mov %fs:0x84, %dh           // rows minus one in the new mode
    mov $0x0003, %ax
    int $0x10
    mov %cl, %al
    call put_hex8
    mov $':', %al
    call put_char
    mov %dl, %al
    call put_hex8
    mov $':', %al
    call put_char
    mov %dh, %al
    call put_hex8
    call put_newline
    inc %cx
    cmp $0x100, %cx
    jne 8b
    jmp exit

// ---- V: VBE modes, "mmm:ssss:rr" for each mode the BIOS accepts, then the refusals by status ----
vesa_scan:
    xor %cx, %cx
9:  mov $0x0003, %ax
    push %cx
    int $0x10
    pop %cx
    mov $0x4F02, %ax
    mov %cx, %bx
    push %cx
    int $0x10
    mov %ax, %dx                // status
    mov $0x0F00, %ax
    int $0x10
    mov %al, %bl                // mode AH=0Fh reports
    mov $0x0003, %ax
    int $0x10
    pop %cx
    mov %cx, %ax
    call put_hex16
    mov $':', %al
    call put_char
    mov %dx, %ax
    call put_hex16
    mov $':', %al
    call put_char
    mov %bl, %al
    call put_hex8
    call put_newline
    inc %cx
    cmp $0x1000, %cx
    jne 9b
    jmp exit

    .section .rodata
text_tail:    .asciz "tail "
text_version: .asciz "version(AX=3000h) AX="
text_type:    .asciz "type_probe(AX=4412h,stc) "
text_nlsfunc: .asciz "nlsfunc(INT2Fh AX=1400h) AX="
text_cp_get:  .asciz "get_code_page(AX=6601h) "
text_cp_set:  .asciz "set_code_page(AX=6602h,932) "
text_dbcs:    .asciz "dbcs_table(AX=6300h) "
text_table:   .asciz "table_bytes_from_-2 "
text_wrap:    .asciz "table_segment_FFFEh "
text_mode:    .asciz "get_mode(AH=0Fh) AX,BX="
text_bda:     .asciz "bios_data_49h_84h "
text_status:  .asciz "status_lines(AX=1D02h) BX_after_0000h,1234h="
text_virtual: .asciz "get_mode_after_writing_70h_to_49h "
text_sentinel: .asciz "sentinel_at_table_segment_FFFEh "
text_cf0:     .asciz "CF=0"
text_cf1:     .asciz "CF=1"
