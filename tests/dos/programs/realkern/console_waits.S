# Console waits as a real kernel makes them, over DOSBox's own DOS. DOSBox's DOS reads the
# keyboard through int 16h function 00h or 10h, called from its callback segment F000h; a real
# kernel (measured on FreeDOS) keeps InDOS at 1 while it waits, and
#   - at its prompt and in function 0Ah polls the keyboard and calls int 28h between polls;
#   - in a handle read of the console (function 3Fh) waits for the key with no int 28h.
    .code16
    .section .kernel, "awx"
    .space 16
    .globl RealKernelInt16, RealKernelOld16, RealKernelInt21, RealKernelOld21, RealKernelInDos
RealKernelOld16:  .long 0
RealKernelOld21:  .long 0
RealKernelInDos:  .long 0
handleRead:       .byte 0

inDosUp:
    pushw %ds
    pushw %si
    ldsw %cs:RealKernelInDos, %si
    incb (%si)
    popw %si
    popw %ds
    ret

inDosDown:
    pushfw
    pushw %ds
    pushw %si
    ldsw %cs:RealKernelInDos, %si
    decb (%si)
    popw %si
    popw %ds
    popfw
    ret

RealKernelInt16:
    cmpb $0x00, %ah
    je 1f
    cmpb $0x10, %ah
    je 1f
0:  ljmpw *%cs:RealKernelOld16
1:  cmpb $0, %cs:handleRead
    jne 0b                              # InDOS is already up, and no idle call is made
    pushw %bp
    movw %sp, %bp
    cmpw $0xF000, 4(%bp)                # the caller's CS: DOS itself reads the console
    popw %bp
    jne 0b
    call inDosUp
2:  pushw %ax
    incb %ah                            # 00h -> 01h, 10h -> 11h: is a key there?
    pushfw
    lcallw *%cs:RealKernelOld16
    popw %ax
    jnz 3f
    int $0x28
    jmp 2b
3:  pushfw
    lcallw *%cs:RealKernelOld16
    call inDosDown
    iret

RealKernelInt21:
    cmpb $0x3F, %ah
    je 1f
0:  ljmpw *%cs:RealKernelOld21
1:  pushw %ax
    pushw %dx
    movw $0x4400, %ax                   # is the handle the console's input device?
    pushfw
    lcallw *%cs:RealKernelOld21
    sbbb %al, %al
    notb %al
    andb %al, %dl                       # no device bits when the call failed
    andb $0x81, %dl
    cmpb $0x81, %dl
    popw %dx
    popw %ax
    jne 0b
    call inDosUp
    movb $1, %cs:handleRead
    pushfw
    lcallw *%cs:RealKernelOld21
    movb $0, %cs:handleRead
    call inDosDown
    lretw $2                            # with the read's own flags
    .balign 16

    # No part of the program runs code on its stack.
    .section .note.GNU-stack,"",@progbits
