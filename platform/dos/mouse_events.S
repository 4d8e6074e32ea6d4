# The mouse driver calls this far on every event; it only records the latest one.
    .code16
    .section .text, "ax"
    .globl MouseEventRecorder, MouseLatestButtons, MouseLatestX, MouseLatestY
MouseEventRecorder:
    movw %bx, %cs:MouseLatestButtons
    movw %cx, %cs:MouseLatestX
    movw %dx, %cs:MouseLatestY
    lretw
MouseLatestButtons: .word 0
MouseLatestX:       .word 0
MouseLatestY:       .word 0

    # No part of the program runs code on its stack.
    .section .note.GNU-stack,"",@progbits
