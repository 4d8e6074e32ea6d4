# MOUSEPOS [R]: shows the mouse pointer, waits for a left click and ends with
# the pointer's text column (1-based) as exit code, or its row when the command
# tail holds R. A key press ends it with exit code 0 so it never hangs a test.
        .code16
        .text
        .globl  _start
_start:
        movb    0x80, %cl
        xorb    %ch, %ch
        movw    $0x81, %si
        xorb    %bl, %bl                # 1 = report the row
scan:
        jcxz    reset
        lodsb
        decw    %cx
        andb    $0xDF, %al              # upper case
        cmpb    $'R', %al
        jne     scan
        movb    $1, %bl
reset:
        movb    %bl, want_row
        xorw    %ax, %ax
        int     $0x33
        movw    $0x0001, %ax            # show the pointer
        int     $0x33
released:                               # a button still held from before does not count
        movw    $0x0003, %ax
        int     $0x33
        testb   $1, %bl
        jnz     released
wait:
        movb    $0x01, %ah              # key waiting?
        int     $0x16
        jnz     by_key
        movw    $0x0003, %ax            # buttons in BX, position in CX, DX
        int     $0x33
        testb   $1, %bl
        jz      wait
        movw    %cx, %ax
        cmpb    $0, want_row
        je      to_cell
        movw    %dx, %ax
to_cell:
        shrw    $3, %ax                 # 8 driver units per text cell
        incw    %ax
        movb    $0x4c, %ah
        int     $0x21
by_key:
        xorb    %ah, %ah
        int     $0x16
        movw    $0x4c00, %ax
        int     $0x21

want_row: .byte 0
