# Program entry: sets up the data segment and stack, clears bss, fills in the far-call entries'
# segments, calls C++. No global object has a constructor (the linker script makes sure), so
# none is run.
    .code16
    .section .text.entry, "ax"
    .globl DosEntry
DosEntry:
    cli
    movw %es, %ax                   # DOS enters with ES = DS = PSP
    movw %cs, %bx                   # the entry runs in the second code segment
    subw $__second_segment_rel, %bx  # load segment = PSP + 10h
    movw %bx, %dx
    addw $__data_segment_rel, %bx
    movw %bx, %ds
    movw %bx, %es
    movw %bx, %ss
    movl $__stack_top, %esp         # the whole ESP: DOSBox does not enforce 64 KB limits
    sti
    cld
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    pushw %ax
    xorb %al, %al
    rep stosb
    popw %ax
    movw %ax, DosPspSegment
    movw %dx, DosLoadSegment
    movw %dx, %bx                   # each code segment's far-call entry, now the segments are known
    addw $__code_segment_rel, %bx
    movw %bx, FarIntoMain + 2
    movw %dx, %bx
    addw $__second_segment_rel, %bx
    movw %bx, FarIntoSecond + 2
    movw %dx, %bx
    addw $__third_segment_rel, %bx
    movw %bx, FarIntoThird + 2
    calll DosProgramStart
    movw $0x4C00, %ax               # not reached: the program ends through ExitProgram
    int $0x21

    # No part of the program runs code on its stack.
    .section .note.GNU-stack,"",@progbits
