# SHOWPAGE: shows text page 1 of the colour text screen, writes a banner there
# and echoes every key typed after it onto that page. Esc ends it with the
# display page the BIOS records at 0040:0062 at that moment as exit code,
# after showing page 0 again for the DOS prompt. So a test can see that keys
# reach the program and that nobody changed the page it shows.
        .code16
        .text
        .globl  _start
_start:
        cld
        movw    $0x0501, %ax            # show page 1
        int     $0x10
        movw    $banner, %si
        call    write
wait:
        xorb    %ah, %ah                # wait for a key
        int     $0x16
        cmpb    $0x1B, %al
        je      done
        call    put
        jmp     wait
done:
        pushw   %ds
        movw    $0x40, %ax
        movw    %ax, %ds
        movb    0x62, %bl               # the page shown now
        popw    %ds
        movw    $0x0500, %ax            # page 0 again for the prompt
        int     $0x10
        movb    %bl, %al
        movb    $0x4c, %ah
        int     $0x21

# Writes the zero-terminated text at SI onto page 1.
write:
        lodsb
        testb   %al, %al
        jz      1f
        call    put
        jmp     write
1:      ret

# Writes the character in AL onto page 1 at its cursor, in teletype fashion.
put:
        movb    $0x0E, %ah
        movb    $1, %bh
        int     $0x10
        ret

banner: .asciz  "SHOWPAGE on page 1, typed: "
