# EXITCODE n: ends at once with exit code n (decimal 0-255 taken from the
# command tail; anything else counts as 0), to prove errorlevel read-back.
        .code16
        .text
        .globl  _start
_start:
        cld
        movw    $0x81, %si              # command tail, length byte at 80h
        movb    0x80, %cl
        xorb    %ch, %ch
        xorw    %bx, %bx                # value so far
next:
        jcxz    done
        lodsb
        decw    %cx
        subb    $'0', %al
        cmpb    $9, %al
        ja      next                    # blanks and other bytes are skipped
        movb    %al, %dl
        xorb    %dh, %dh
        imulw   $10, %bx, %bx
        addw    %dx, %bx
        jmp     next
done:
        movb    %bl, %al
        movb    $0x4c, %ah
        int     $0x21
