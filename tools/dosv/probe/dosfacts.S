// DOSFACTS.COM: prints, one "name value" line each, what a DOS and its
// video BIOS answer to the calls TAZU.EXE and KOBU.COM make, so that a
// machine file can be written from measurements instead of guesses.
// Values are hexadecimal. The first letter of the command tail chooses
// what is measured:
//   (none)  DOS version, type probe, NLSFUNC, lead-byte table, code page,
//           video mode, shift status line and BIOS data bytes
//   M       each BIOS mode from 00h to FFh: set, then what the BIOS reports;
//   Mh      the same for the 16 modes from h0h to hFh
//   V       each VESA mode of a list: the status, then what AH=0Fh reports;
//   Vh      the same for the 256 modes from h00h to hFFh
//   Wh      the same, each tried from mode 07h (the monochrome text mode)
//   P       the global code page, set to 437 and to 932
//   S       the text on the screen, as the DOS/V display driver keeps it:
//           a line of character bytes for each row
// Every mode test ends in mode 03h again.
    .intel_syntax noprefix
    .code16
    .text
    .globl _start
_start:
    cld
    mov si, 0x81
1:  lodsb
    cmp al, ' '
    je 1b
    and al, 0xDF              // upper case
    cmp al, 'M'
    je bios_modes
    cmp al, 'V'
    je vesa_modes
    cmp al, 'W'
    je vesa_from_mono
    cmp al, 'P'
    je code_pages
    cmp al, 'S'
    je screen_text

// ---------------------------------------------------------------- facts
facts:
    mov ax, 0x3000
    int 0x21
    push bx
    mov dx, offset s_version
    call put_name
    call put_al               // major
    call put_blank
    mov al, ah
    call put_al               // minor
    call put_blank
    pop ax
    mov al, ah
    call put_al               // OEM number (BH)
    call put_eol

    mov ax, 0x4412
    stc
    int 0x21
    mov dx, offset s_type_probe
    call put_carry

    mov ax, 0x1400
    int 0x2F
    mov dx, offset s_nlsfunc
    call put_name
    call put_al
    call put_eol

    push ds
    xor si, si
    mov ds, si
    mov ax, 0x6300
    int 0x21
    mov bx, ds
    pop ds
    pushf
    mov dx, offset s_lead_table
    call put_name
    popf
    mov al, '0'
    adc al, 0                 // carry
    call put_char
    call put_blank
    mov ax, bx
    call put_ax               // segment
    call put_blank
    mov ax, si
    call put_ax               // offset
    // the bytes from position -2 on, read through the normalised address
    mov ax, bx
    mov cx, si
    sub cx, 2
    jnc 2f
    add cx, 16                // offset 0 or 1: step back one paragraph
    dec ax
2:  mov es, ax
    mov di, cx
    mov cx, 12
3:  call put_blank
    mov al, es:[di]
    call put_al
    inc di
    loop 3b
    call put_eol

    mov ax, 0x6601
    int 0x21
    pushf
    push dx
    push bx
    mov dx, offset s_code_page
    call put_name
    pop ax
    call put_ax               // active
    call put_blank
    pop ax
    call put_ax               // system
    call put_blank
    popf
    mov al, '0'
    adc al, 0
    call put_char
    call put_eol

    call put_video
    int 0x20

// ---------------------------------------------------------- BIOS modes
bios_modes:
    mov cx, 0x1000            // 16 rows of 16 modes from 00h, or with a hex
    lodsb                     // digit behind the M the row it names
    call hex_digit
    jc 1f
    shl al, 4
    mov cl, al
    mov ch, 1
1:  push cx
    mov dx, offset s_set
    call put_name
    mov al, cl
    call put_al
    call put_blank
    mov al, cl
    xor ah, ah
    int 0x10
    call put_al               // AL after the call
    call put_eol
    call put_video
    pop cx
    inc cl
    test cl, 0x0F
    jnz 1b
    dec ch
    jnz 1b
    call mode_03
    int 0x20

hex_digit:                    // AL: "0"-"9", "A"-"F" to 0-15, else carry
    sub al, '0'
    jb 2f
    cmp al, 10
    jb 3f
    and al, 0xDF
    sub al, 'A' - '0'
    jb 2f
    add al, 10
    cmp al, 16
    jb 3f
2:  stc
    ret
3:  clc
    ret

// ---------------------------------------------------------- VESA modes
vesa_from_mono:
    mov byte ptr [from_mono], 1
vesa_modes:
    lodsb                     // a hex digit behind the V: its 256 modes
    call hex_digit
    jc 3f
    mov bh, al
    xor bl, bl
1:  push bx
    call vesa_mode
    pop bx
    inc bl
    jnz 1b
    int 0x20
3:  mov si, offset vesa_mode_list
1:  lodsw
    cmp ax, 0xFFFF
    je 2f
    push si
    mov bx, ax
    call vesa_mode
    pop si
    jmp 1b
2:  int 0x20

vesa_mode:                    // BX: the mode; its status and what follows
    push bx
    mov dx, offset s_vesa
    call put_name
    pop bx
    mov ax, bx
    call put_ax
    call put_blank
    cmp byte ptr [from_mono], 0
    je 1f
    push bx
    mov ax, 0x0007
    int 0x10
    pop bx
1:  mov ax, 0x4F02
    int 0x10
    call put_ax               // status
    call put_eol
    call put_video
    jmp mode_03

// ---------------------------------------------------------- code pages
code_pages:
    mov bx, 437
    call set_code_page
    mov bx, 932
    call set_code_page
    int 0x20

set_code_page:
    push bx
    mov dx, offset s_set_code_page
    call put_name
    mov ax, bx
    call put_ax
    call put_blank
    pop bx
    mov dx, bx
    mov ax, 0x6602
    int 0x21
    pushf
    call put_ax               // AX after the call
    call put_blank
    popf
    mov al, '0'
    adc al, 0
    call put_char
    call put_eol
    mov ax, 0x6601
    int 0x21
    push bx
    mov dx, offset s_code_page
    call put_name
    pop ax
    call put_ax
    call put_eol
    ret

// --------------------------------------------------------- screen text
// INT 10h AH=FEh gives DOS/V's text buffer in ES:DI; a BIOS without the
// service leaves ES:DI, preset to the VGA text buffer, unchanged. Each row
// is printed as "row" and the hexadecimal character bytes of its cells,
// so that the text survives a channel that takes ASCII only.
screen_text:
    mov ah, 0x0F
    int 0x10
    mov al, ah
    xor ah, ah
    mov bp, ax                // columns
    mov ax, 0x40
    mov es, ax
    mov dl, es:[0x84]
    xor dh, dh
    inc dx                    // rows
    push dx
    mov ax, 0xB800
    mov es, ax
    xor di, di
    mov ah, 0xFE
    int 0x10
    pop dx
1:  push dx
    mov dx, offset s_row
    call put_name
    mov cx, bp
2:  mov al, es:[di]
    call put_al
    add di, 2                 // the attribute byte is not wanted
    loop 2b
    call put_eol
    pop dx
    dec dx
    jnz 1b
    int 0x20

// ----------------------------------------------------- the video state
put_video:
    mov ah, 0x0F
    int 0x10
    push bx
    push ax
    mov dx, offset s_mode
    call put_name
    pop ax
    push ax
    call put_al               // mode
    call put_blank
    pop ax
    mov al, ah
    call put_al               // columns
    call put_blank
    pop ax
    mov al, ah
    call put_al               // page
    call put_eol

    mov ax, 0x1D02
    mov bx, 0xABCD            // a BIOS without the service leaves it
    int 0x10
    mov dx, offset s_status_line
    call put_name
    mov ax, bx
    call put_ax
    call put_eol

    mov ax, 0x40
    mov es, ax
    mov dx, offset s_bios_data
    call put_name
    mov al, es:[0x49]         // current mode
    call put_al
    call put_blank
    mov ax, es:[0x4A]         // columns
    call put_ax
    call put_blank
    mov al, es:[0x84]         // rows minus one
    call put_al
    call put_blank
    mov ax, es:[0x85]         // character height
    call put_ax
    call put_blank
    mov al, es:[0x87]         // video control; bit 7: the last mode set kept the screen
    call put_al
    call put_eol
    ret

mode_03:
    mov ax, 0x0003
    int 0x10
    ret

// ------------------------------------------------------------- output
put_name:                     // DX: the name, ended by "$"; then a blank
    push ax
    mov ah, 9
    int 0x21
    pop ax
put_blank:
    push ax
    mov al, ' '
    call put_char
    pop ax
    ret

put_eol:
    push ax
    mov al, 13
    call put_char
    mov al, 10
    call put_char
    pop ax
    ret

put_carry:                    // DX: the name; the carry flag as 0 or 1
    pushf
    call put_name
    popf
    mov al, '0'
    adc al, 0
    call put_char
    jmp put_eol

put_ax:
    push ax
    mov al, ah
    call put_al
    pop ax
put_al:
    push ax
    shr al, 4
    call put_digit
    pop ax
    push ax
    and al, 0x0F
    call put_digit
    pop ax
    ret

put_digit:
    add al, '0'
    cmp al, '9'
    jbe put_char
    add al, 'A' - '9' - 1
put_char:                     // AL; keeps every register
    push ax
    push dx
    mov dl, al
    mov ah, 2
    int 0x21
    pop dx
    pop ax
    ret

s_version:       .ascii "version$"
s_type_probe:    .ascii "type_probe_carry$"
s_nlsfunc:       .ascii "nlsfunc$"
s_lead_table:    .ascii "lead_table$"
s_code_page:     .ascii "code_page$"
s_set_code_page: .ascii "set_code_page$"
s_mode:          .ascii "mode$"
s_status_line:   .ascii "status_line_bx$"
s_bios_data:     .ascii "bios_data$"
s_set:           .ascii "set_mode$"
s_vesa:          .ascii "vesa$"
s_row:           .ascii "row$"

from_mono:       .byte 0

vesa_mode_list:
    .word 0x100, 0x101, 0x102, 0x103, 0x104, 0x105, 0x106, 0x107
    .word 0x108, 0x10D, 0x110, 0x111, 0x112, 0x114, 0x118, 0x010, 0x0FF, 0xFFF
    .word 0xFFFF
