# SETROWS n: switches the colour text screen to 25, 43 or 50 rows (the first
# digit of the command tail decides: 4 = 43, 5 = 50, anything else = 25), so
# screen readers can be checked against the 8x8 font as well.
        .code16
        .text
        .globl  _start
_start:
        movw    $0x81, %si
        movb    0x80, %cl
        xorb    %ch, %ch
        xorb    %dl, %dl                # first digit seen, 0 when none
scan:
        jcxz    chosen
        lodsb
        decw    %cx
        cmpb    $' ', %al
        je      scan
        movb    %al, %dl
chosen:
        cmpb    $'4', %dl
        jne     not43
        movw    $0x1201, %ax            # 350 scan lines from the next mode set on
        movb    $0x30, %bl
        pushw   %dx
        int     $0x10
        popw    %dx
not43:
        movw    $0x0003, %ax
        pushw   %dx
        int     $0x10
        popw    %dx
        cmpb    $'4', %dl
        je      small_font
        cmpb    $'5', %dl
        jne     finish
small_font:
        movw    $0x1112, %ax            # load the 8x8 font: 43 or 50 rows
        xorb    %bl, %bl
        int     $0x10
        movb    $0x01, %ah              # underline cursor for 8-line cells, as VGA BIOSes set it
        movw    $0x0607, %cx
        int     $0x10
finish:
        movw    $0x4c00, %ax
        int     $0x21
