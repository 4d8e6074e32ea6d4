# The resident part of the test neighbour: int 09h passed on and int 2Dh answered, each entry
# behind an interrupt-sharing header, the way a well-behaved resident program hooks.
    .code16
    .section .kernel, "awx"
    .space 16
    .globl NeighbourNumber, NeighbourMode, NeighbourHookList, NeighbourInt09, NeighbourInt2D
    .equ MODE_ALL_NUMBERS, 1            # answers "in use" on every multiplex number
    .equ MODE_GARBAGE, 2                # its signature pointer leads to the vector table
NeighbourNumber:         .byte 0
NeighbourMode:           .byte 0
signature:               .ascii "CHRONTSTNEIGHBOR"
                         .asciz "Chronex test neighbour"
NeighbourHookList:
    .byte 0x09
    .word NeighbourInt09
    .byte 0x2D
    .word NeighbourInt2D

.macro HEADER
    .byte 0xEB, 0x10
    .long 0
    .word 0x424B
    .byte 0
    .byte 0xEB
    .byte reset - (. + 1)
    .space 7
.endm

NeighbourInt09:
    HEADER
    ljmpw *%cs:NeighbourInt09 + 2

NeighbourInt2D:
    HEADER
    cmpb $MODE_ALL_NUMBERS, %cs:NeighbourMode
    je 1f
    cmpb %cs:NeighbourNumber, %ah
    je 1f
    ljmpw *%cs:NeighbourInt2D + 2
1:  cmpb $0x00, %al
    je 2f
    cmpb $0x04, %al
    je 3f
    movb $0x00, %al                     # nothing else: NEIGHBOR /U removes it from outside
    iret
2:  movb $0xFF, %al
    movw $0x0100, %cx
    movw %cs, %dx
    movw $signature, %di
    cmpb $MODE_GARBAGE, %cs:NeighbourMode
    jne 4f
    xorw %dx, %dx
    movw $0x0040, %di
4:  iret
3:  movb $0x04, %al
    movw %cs, %dx
    movw $NeighbourHookList, %bx
    iret
reset:
    lretw
    .balign 16
