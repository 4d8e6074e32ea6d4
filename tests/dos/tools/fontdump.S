# Writes the video BIOS fonts to FONT16.BIN (8x16, 256 x 16 bytes) and
# FONT8.BIN (8x8, 256 x 8 bytes) so screen readers can match cells against
# the exact glyphs the emulator draws. Exit code 0 on success, 1 on failure.
        .code16
        .text
        .globl  _start
_start:
        cld
        # Int 10h AX=1130h returns the font pointer in ES:BP; BH picks the font.
        movb    $0x06, %bh              # 8x16, all 256 characters
        movw    $font16, %di
        movw    $4096, %cx
        call    copy_font
        movb    $0x03, %bh              # 8x8, characters 00h-7Fh
        movw    $font8, %di
        movw    $1024, %cx
        call    copy_font
        movb    $0x04, %bh              # 8x8, characters 80h-FFh
        movw    $font8 + 1024, %di
        movw    $1024, %cx
        call    copy_font

        movw    $name16, %dx
        movw    $font16, %si
        movw    $4096, %cx
        call    write_file
        jc      fail
        movw    $name8, %dx
        movw    $font8, %si
        movw    $2048, %cx
        call    write_file
        jc      fail
        movw    $0x4c00, %ax
        int     $0x21
fail:
        movw    $0x4c01, %ax
        int     $0x21

# BH = font selector, DI = destination in our segment, CX = byte count.
copy_font:
        pushw   %cx
        pushw   %di
        movw    $0x1130, %ax
        int     $0x10                   # clobbers CX, DL, ES, BP
        popw    %di
        popw    %cx
        pushw   %ds
        movw    %bp, %si
        pushw   %es
        popw    %ds                     # DS:SI = BIOS font
        pushw   %cs
        popw    %es                     # ES:DI = our buffer
        rep movsb
        popw    %ds
        pushw   %cs
        popw    %es                     # keep ES = DS = CS for the rest
        ret

# DX = file name, SI = buffer, CX = length; carry set on failure.
write_file:
        pushw   %cx
        movb    $0x3c, %ah              # create / truncate
        xorw    %cx, %cx
        int     $0x21
        popw    %cx
        jc      1f
        movw    %ax, %bx
        movw    %si, %dx
        movb    $0x40, %ah              # write
        int     $0x21
        jc      1f
        movb    $0x3e, %ah              # close: the host side sees the file only now
        int     $0x21
1:      ret

name16: .asciz  "FONT16.BIN"
name8:  .asciz  "FONT8.BIN"

        .bss
font16: .skip   4096
font8:  .skip   2048
