// PROBE.COM: asks a DOS and its video BIOS what TAZU.EXE and KOBU.COM ask
// them, and prints the answers, so that a machine file is written from
// measurements instead of from memory. It runs on every real DOS the
// project models (DOSBox, DOSBox-X in DOS/V mode) and, for its first
// command, under pcsim too, where the same lines are compared with the
// real DOS's.
//
// Every line is one record: a word, then blank-separated fields, most of
// them NAME=VALUE; values are hexadecimal, four digits for a register and
// two for a byte. docs/testing.md lists the records. Only INT 21h AH=02h
// prints, so that the lines survive a channel that takes ASCII only.
//
// The first letter of the command tail chooses what is measured:
//   (none), F  the registers after each DOS and BIOS service the programs
//              use, entered as the programs enter them (the mode sets
//              with a mode every DOS here refuses), and the state;
//              changes nothing
//   B          each BIOS mode AL 00h-FFh, set from the video state the
//              probe found, which is put back before each
//   Vh         the same for the 256 VBE numbers h00h-hFFh
//   P          AX=6602h with code page 437, then 932 (may change it)
//   S          the text on the screen as the DOS/V display driver keeps it
//   T          the command tail as DOS passed it
//   X          the two bytes at offset FFFEh of the lead-byte table's
//              segment, where a 16-bit wrap of position -2 would write,
//              then 5Ah A5h stored there
    .intel_syntax noprefix
    .code16
    .text
    .globl _start
_start:
    jmp 1f
s_empty: .ascii "$"           // at 0102h in every build: AH=09h's DX
1:  cld
    mov si, 0x81
1:  lodsb
    cmp al, ' '
    je 1b
    and al, 0xDF              // upper case
    cmp al, 'B'
    je bios_sweep
    cmp al, 'V'
    je vbe_sweep
    cmp al, 'P'
    je code_pages
    cmp al, 'S'
    je screen_text
    cmp al, 'T'
    je tail
    cmp al, 'X'
    je sentinel

// ------------------------------------------------------------- F: services
// Each "reg" record: the service, then every register after it. Before
// each call the registers hold the pattern below, then the service's own
// inputs, as the programs pass them.
services:
    mov dx, offset s_reg_0200
    call put_text
    call preset
    mov ax, 0x0241
    mov dl, ' '               // prints the blank that ends the name
    int 0x21
    call put_registers

    mov dx, offset s_reg_0900
    call put_text
    call put_blank
    call preset
    mov ax, 0x0941
    mov dx, offset s_empty    // "$" alone: prints nothing
    int 0x21
    call put_registers

    mov dx, offset s_reg_3000
    call put_named
    call preset
    mov ax, 0x3000
    int 0x21
    call put_registers

    mov dx, offset s_reg_4412
    call put_named
    call preset
    mov ax, 0x4412
    stc                       // only a DOS that knows the call clears it
    int 0x21
    call put_registers

    mov dx, offset s_reg_1400
    call put_named
    call preset
    mov ax, 0x1400
    int 0x2F
    call put_registers

    mov dx, offset s_reg_6300
    call put_named
    call preset
    push ds
    xor si, si                // DS:SI preset to 0000h:0000h
    mov ds, si
    mov ax, 0x6300
    int 0x21
    call put_registers_far    // DS is the DOS's now
    pop ds
    call put_table

    mov dx, offset s_reg_6601
    call put_named
    call preset
    mov ax, 0x6601
    int 0x21
    mov [code_page], bx
    call put_registers

    mov dx, offset s_reg_6602
    call put_named
    call preset
    mov ax, 0x6602
    mov bx, [code_page]       // the page in force: nothing changes
    mov dx, bx
    int 0x21
    call put_registers

    mov dx, offset s_reg_0f00
    call put_named
    call preset
    mov ax, 0x0F41
    int 0x10
    call put_registers

    mov dx, offset s_reg_1d02
    call put_named
    call preset
    mov ax, 0x1D02
    xor bx, bx                // a BIOS without the service leaves it
    int 0x10
    call put_registers

    // AH=00h and AX=4F02h with a mode no DOS here has, which every
    // state refuses without a change: their registers, the state kept
    mov dx, offset s_reg_000c
    call put_named
    call preset
    mov ax, 0x000C
    int 0x10
    call put_registers

    mov dx, offset s_reg_4f02
    call put_named
    call preset
    mov ax, 0x4F02
    mov bx, 0x0FFF
    int 0x10
    call put_registers

    call put_bios_data
    call put_eol
    jmp exit

// The registers' pattern before a call: each holds its own name, and
// the carry is clear, so that a service that leaves it is seen to.
preset:
    clc
    mov bx, 0x4242
    mov cx, 0x4343
    mov dx, 0x4444
    mov si, 0x5353
    mov di, 0x4949
    mov bp, 0x5050
    push cs
    pop es
    ret

// "AX=.... BX=.... CX=.... DX=.... SI=.... DI=.... BP=.... DS=.... ES=....
// CF=.", then the end of the line. DS and ES read CS when they are the
// probe's own segment, which differs from DOS to DOS. put_registers_far
// is entered with DS not the probe's.
put_registers:
    push ds
    call put_registers_far
    pop ds
    ret

put_registers_far:            // leaves DS at the probe's segment
    pushf
    mov cs:[saved_ax], ax
    mov cs:[saved_ds], ds
    push cs
    pop ds
    pop ax
    mov [saved_flags], ax
    mov [saved_bx], bx
    mov [saved_cx], cx
    mov [saved_dx], dx
    mov [saved_si], si
    mov [saved_di], di
    mov [saved_bp], bp
    mov [saved_es], es
    push cs
    pop es
    mov si, offset register_names
    mov di, offset saved_ax
    mov cx, 9
1:  call put_blank_after
    lodsw                     // the name's two letters
    call put_char
    mov al, ah
    call put_char
    mov al, '='
    call put_char
    mov ax, [di]
    add di, 2
    cmp cx, 2                 // DS and ES
    ja 2f
    mov bx, cs
    cmp ax, bx
    jne 2f
    mov al, 'C'
    call put_char
    mov al, 'S'
    call put_char
    jmp 3f
2:  call put_ax
3:  loop 1b
    mov dx, offset s_carry
    call put_text
    mov al, byte ptr [saved_flags]
    and al, 1
    call put_digit
    jmp put_eol

put_blank_after:              // a blank before every field but the first
    cmp cx, 9
    je 1f
    call put_blank
1:  ret

// "table" and the lead-byte table's bytes from position -2 to +9, read
// through the normalised address so that offset 0 does not wrap; DS:SI
// as AX=6300h left them (saved_ds, saved_si).
put_table:
    mov dx, offset s_table
    call put_named
    mov ax, [saved_ds]
    test ax, ax
    jz 4f                     // no table: no bytes
    mov cx, [saved_si]
    sub cx, 2
    jnc 2f
    add cx, 16                // offset 0 or 1: step back one paragraph
    dec ax
2:  push ds
    mov ds, ax
    mov si, cx
    mov cx, 12
3:  lodsb
    call put_al
    cmp cx, 1
    je 5f
    call put_blank
5:  loop 3b
    pop ds
4:  jmp put_eol

// "bios" and the BIOS data bytes of the video state: 49=mode
// 4A=columns 84=rows-1 85=character height 87=video control.
put_bios_data:
    mov dx, offset s_bios_data
    call put_text
put_bios_fields:
    push es
    mov ax, 0x40
    mov es, ax
    mov dx, offset s_f49
    call put_text
    mov al, es:[0x49]
    call put_al
    mov dx, offset s_f4a
    call put_text
    mov ax, es:[0x4A]
    call put_ax
    mov dx, offset s_f84
    call put_text
    mov al, es:[0x84]
    call put_al
    mov dx, offset s_f85
    call put_text
    mov ax, es:[0x85]
    call put_ax
    mov dx, offset s_f87
    call put_text
    mov al, es:[0x87]
    call put_al
    pop es
    ret

// ------------------------------------------------------- B and V: sweeps
// The video state the probe found: the mode byte, the no-clear bit, and
// what VBE's AX=4F03h says the display runs in. Put back before each mode
// of a sweep: the VESA mode or BIOS mode the display ran in, then the mode
// byte if it said something else (a virtual mode a program wrote there).
note_found_state:
    push es
    mov ax, 0x40
    mov es, ax
    mov al, es:[0x49]
    mov [found_mode_byte], al
    mov al, es:[0x87]
    and al, 0x80
    mov [found_no_clear], al
    pop es
    mov ax, 0x4F03
    mov bx, 0xFFFF
    int 0x10
    mov [found_vbe_status], ax
    mov [found_vbe_mode], bx
    mov dx, offset s_found
    call put_text
    call put_bios_fields
    mov ax, [found_vbe_status]
    mov bx, [found_vbe_mode]
    call put_vbe_mode
    jmp put_eol

restore_found_state:
    cmp word ptr [found_vbe_status], 0x004F
    jne 2f
    mov bx, [found_vbe_mode]
    cmp bx, 0x100
    jb 1f
    mov ax, 0x4F02
    int 0x10
    jmp 3f
1:  mov al, bl                // a BIOS mode, as VBE names it
    jmp 4f
2:  mov al, [found_mode_byte] // no VBE: the mode byte names the mode
    and al, 0x7F
4:  or al, [found_no_clear]
    xor ah, ah
    int 0x10
3:  push es
    mov ax, 0x40
    mov es, ax
    mov al, [found_mode_byte]
    mov es:[0x49], al
    pop es
    ret

// After each mode: the registers the set left, then the video state
// (AH=0Fh's AX and BX, AX=1D02h's BX from 0ABCDh, the BIOS data bytes,
// AX=4F03h's AX and BX), on one line.
put_after_set:
    call put_blank
    call put_registers_no_eol
    mov ax, 0x0F41
    mov bx, 0x4242
    int 0x10
    push bx
    mov dx, offset s_f0f_ax
    call put_text
    call put_ax
    mov dx, offset s_f0f_bx
    call put_text
    pop ax
    call put_ax
    mov ax, 0x1D02
    mov bx, 0xABCD
    int 0x10
    mov dx, offset s_f1d02
    call put_text
    mov ax, bx
    call put_ax
    call put_bios_fields
    mov ax, 0x4F03
    mov bx, 0xFFFF
    int 0x10
    call put_vbe_mode
    jmp put_eol

put_vbe_mode:                 // AX, BX: what AX=4F03h answered
    push bx
    mov dx, offset s_f4f03_ax
    call put_text
    call put_ax
    mov dx, offset s_f4f03_bx
    call put_text
    pop ax
    jmp put_ax

put_registers_no_eol:
    mov byte ptr [no_eol], 1
    call put_registers
    mov byte ptr [no_eol], 0
    ret

bios_sweep:
    call note_found_state
    xor cx, cx
1:  push cx
    call restore_found_state
    pop cx
    push cx
    mov dx, offset s_set_bios
    call put_text
    mov al, cl
    call put_al
    call preset
    pop ax
    push ax
    xor ah, ah
    int 0x10
    call put_after_set
    pop cx
    inc cx
    cmp cx, 0x100
    jne 1b
    call restore_found_state
    jmp exit

vbe_sweep:
    lodsb                     // the hex digit behind the V: its 256 numbers
    call hex_digit
    jc 2f
    mov ch, al
    xor cl, cl
    push cx
    call note_found_state
    pop cx
1:  push cx
    call restore_found_state
    pop cx
    push cx
    mov dx, offset s_set_vbe
    call put_text
    mov ax, cx
    call put_ax
    call preset
    pop bx
    push bx
    mov ax, 0x4F02
    int 0x10
    call put_after_set
    pop cx
    inc cl
    jnz 1b
    call restore_found_state
2:  jmp exit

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

// ---------------------------------------------------------- P: code pages
code_pages:
    mov bx, 437
    call set_code_page
    mov bx, 932
    call set_code_page
    jmp exit

set_code_page:                // BX: "reg 21/6602 PAGE=..." and AX=6601h after it
    push bx
    mov dx, offset s_reg_6602
    call put_text
    mov dx, offset s_page
    call put_text
    mov ax, bx
    call put_ax
    call put_blank
    call preset
    pop bx
    mov dx, bx
    mov ax, 0x6602
    int 0x21
    call put_registers
    mov dx, offset s_reg_6601
    call put_named
    call preset
    mov ax, 0x6601
    int 0x21
    jmp put_registers

// --------------------------------------------------------- S: screen text
// INT 10h AH=FEh gives DOS/V's text buffer in ES:DI; a BIOS without the
// service leaves ES:DI, preset to the VGA text buffer, unchanged. Each row
// is printed as "row" and the hexadecimal character bytes of its cells.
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
    call put_named
    mov cx, bp
2:  mov al, es:[di]
    call put_al
    add di, 2                 // the attribute byte is not wanted
    loop 2b
    call put_eol
    pop dx
    dec dx
    jnz 1b
    jmp exit

// ---------------------------------------------------------------- T: tail
// "tail" and the bytes at 80h: the count, the characters and the CR.
tail:
    mov dx, offset s_tail
    call put_text
    mov si, 0x80
    xor cx, cx
    mov cl, [si]
    add cx, 2
1:  call put_blank
    lodsb
    call put_al
    loop 1b
    call put_eol
    jmp exit

// ------------------------------------------------------------ X: sentinel
// "sentinel" and the two bytes found at offset FFFEh of the table's
// segment; then 5Ah A5h stored there, for a later run to find again.
sentinel:
    push ds
    xor si, si
    mov ds, si
    mov ax, 0x6300
    int 0x21
    mov bx, ds
    pop ds
    mov es, bx
    mov dx, offset s_sentinel
    call put_named
    mov al, es:[0xFFFE]
    call put_al
    call put_blank
    mov al, es:[0xFFFF]
    call put_al
    call put_eol
    mov word ptr es:[0xFFFE], 0xA55A
    jmp exit

exit:
    mov ax, 0x4C00
    int 0x21

// ---------------------------------------------------------------- output
// Every helper keeps every register but the flags.
put_named:                    // DX: a zero-ended name; then a blank
    call put_text
put_blank:
    push ax
    mov al, ' '
    call put_char
    pop ax
    ret

put_text:                     // DX: a zero-ended text
    push ax
    push si
    mov si, dx
1:  lodsb
    test al, al
    jz 2f
    call put_char
    jmp 1b
2:  pop si
    pop ax
    ret

put_eol:
    cmp byte ptr cs:[no_eol], 0
    jne 1f
    push ax
    mov al, 13
    call put_char
    mov al, 10
    call put_char
    pop ax
1:  ret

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

put_digit:                    // AL 0-15
    push ax
    add al, '0'
    cmp al, '9'
    jbe 1f
    add al, 'A' - '9' - 1
1:  call put_char
    pop ax
    ret

put_char:                     // AL
    push ax
    push dx
    mov dl, al
    mov ah, 2
    int 0x21
    pop dx
    pop ax
    ret

s_reg_0200:  .asciz "reg 21/0200"
s_reg_0900:  .asciz "reg 21/0900"
s_reg_3000:  .asciz "reg 21/3000"
s_reg_4412:  .asciz "reg 21/4412"
s_reg_1400:  .asciz "reg 2F/1400"
s_reg_6300:  .asciz "reg 21/6300"
s_reg_6601:  .asciz "reg 21/6601"
s_reg_6602:  .asciz "reg 21/6602"
s_reg_0f00:  .asciz "reg 10/0F00"
s_reg_1d02:  .asciz "reg 10/1D02"
s_reg_000c:  .asciz "reg 10/000C"
s_reg_4f02:  .asciz "reg 10/4F02"
s_table:     .asciz "table"
s_bios_data: .asciz "bios"
s_found:     .asciz "found"
s_set_bios:  .asciz "set 10/00 AL="
s_set_vbe:   .asciz "set 10/4F02 BX="
s_page:      .asciz " PAGE="
s_carry:     .asciz " CF="
s_f49:       .asciz " 49="
s_f4a:       .asciz " 4A="
s_f84:       .asciz " 84="
s_f85:       .asciz " 85="
s_f87:       .asciz " 87="
s_f0f_ax:    .asciz " 0F.AX="
s_f0f_bx:    .asciz " 0F.BX="
s_f1d02:     .asciz " 1D02.BX="
s_f4f03_ax:  .asciz " 4F03.AX="
s_f4f03_bx:  .asciz " 4F03.BX="
s_row:       .asciz "row"
s_tail:      .asciz "tail"
s_sentinel:  .asciz "sentinel"
register_names: .ascii "AXBXCXDXSIDIBPDSES"

no_eol:          .byte 0
found_mode_byte: .byte 0
found_no_clear:  .byte 0
    .balign 2
found_vbe_status: .word 0
found_vbe_mode:   .word 0
code_page:        .word 0
saved_ax:    .word 0
saved_bx:    .word 0
saved_cx:    .word 0
saved_dx:    .word 0
saved_si:    .word 0
saved_di:    .word 0
saved_bp:    .word 0
saved_ds:    .word 0
saved_es:    .word 0
saved_flags: .word 0
