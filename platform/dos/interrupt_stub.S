# The one place that issues software interrupts: loads a register set, calls the vector, stores it back.
    .code16
    .section .text, "ax"
    .globl DosCallInterrupt
    .globl DosCallFar
# DosCallInterrupt: eax = vector number, edx = near address of a Registers record:
#   eax 0, ebx 4, ecx 8, edx 12, esi 16, edi 20, ebp 24, ds 28, es 30, flags 32
# DosCallFar: eax = far address (offset low, segment high) of a procedure to call the same way
# (the country case map routine, a resident copy's remote entry).
DosCallInterrupt:
    pushw %fs
    pushl %ebx
    movzbl %al, %ebx
    shlw $2, %bx
    pushw $0
    popw %fs
    movl %fs:(%bx), %eax
    popl %ebx
    popw %fs
    movb $1, %cs:emulateInt
    jmp callCommon
DosCallFar:
    movb $0, %cs:emulateInt
callCommon:
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    movl %eax, %cs:callTarget
    movw %ds, %cs:callerDs
    movw %dx, %cs:registersOffset
    movw %dx, %si
    movl 0(%si), %eax
    movl 4(%si), %ebx
    movl 8(%si), %ecx
    movl 12(%si), %edx
    movl 20(%si), %edi
    movl 24(%si), %ebp
    movw 30(%si), %es
    pushw 28(%si)
    movl 16(%si), %esi
    popw %ds
    # An INT pushes the flags and clears IF; a far call through the vector does the same here.
    cmpb $0, %cs:emulateInt
    je 1f
    pushfw
    cli
1:  lcallw *%cs:callTarget
    cld
    pushfw
    pushw %ds
    pushl %esi
    movw %cs:callerDs, %ds
    movw %cs:registersOffset, %si
    movl %eax, 0(%si)
    movl %ebx, 4(%si)
    movl %ecx, 8(%si)
    movl %edx, 12(%si)
    movl %edi, 20(%si)
    movl %ebp, 24(%si)
    movw %es, 30(%si)
    popl 16(%si)
    popw 28(%si)
    popw 32(%si)
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    retl

callTarget:      .long 0
callerDs:        .word 0
registersOffset: .word 0
emulateInt:      .byte 0

    # No part of the program runs code on its stack.
    .section .note.GNU-stack,"",@progbits
