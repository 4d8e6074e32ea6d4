# A later program's keyboard hook: it only passes every key on, but it stands between the
# vector and Chronex, so Chronex must refuse to unload.
    .code16
    .section .kernel, "awx"
    .space 16
    .globl SafetyInt09, SafetyOldInt09
SafetyOldInt09: .long 0
SafetyInt09:
    ljmpw *%cs:SafetyOldInt09
    .balign 16

# A disk service that takes its time: int 13h with AH = FEh runs for 50 timer ticks with
# interrupts enabled, as a slow drive would; every other call passes on.
    .section .kernel, "awx"
    .globl SafetyInt13, SafetyOldInt13
SafetyOldInt13: .long 0
SafetyInt13:
    cmpb $0xFE, %ah
    je 1f
    ljmpw *%cs:SafetyOldInt13
1:  sti
    pushw %ds
    pushw %ax
    pushw %bx
    movw $0x40, %ax
    movw %ax, %ds
    movw 0x6C, %bx
2:  movw 0x6C, %ax
    subw %bx, %ax
    cmpw $50, %ax
    jb 2b
    popw %bx
    popw %ax
    popw %ds
    iret
    .balign 16

    # No part of the program runs code on its stack.
    .section .note.GNU-stack,"",@progbits
