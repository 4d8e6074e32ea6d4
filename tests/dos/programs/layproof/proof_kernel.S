# The layout proof's resident kernel: all that stays in memory once the proof is resident.
#
# It watches keyboard services (int 16h). When the next key is the proof's hot key it takes
# the key, moves onto its own stack, makes the proof's PSP current, exchanges the swap region
# with the image file, calls the C++ pop-up in the restored image on that image's own stack
# (SS = DS = ES), exchanges back and returns to the interrupted request.
    .code16
    .section .kernel, "awx"
    .space 16                       # nothing at offset 0

    .globl ProofInt16, ProofOldInt16, ProofHotKey, ProofPsp, ProofSwapSegment, ProofSwapBytes
    .globl ProofImageDs, ProofImageSp, ProofPopupEntry, ProofImageName, ProofWorkName, ProofSwapErrors

ProofOldInt16:    .long 0
ProofHotKey:      .word 0x6800      # Alt+F1
ProofPsp:         .word 0
ProofSwapSegment: .word 0
ProofSwapBytes:   .long 0
ProofImageDs:     .word 0
ProofImageSp:     .long 0
ProofPopupEntry:  .long 0           # far address of the C++ thunk
ProofSwapErrors:  .word 0
ProofImageName:   .space 68
ProofWorkName:    .space 68

busy:             .byte 0
requestAh:        .byte 0
savedSs:          .word 0
savedEsp:         .long 0
kernelEsp:        .long 0
interruptedPsp:   .word 0
imageHandle:      .word 0
workHandle:       .word 0
unitSegment:      .word 0
bytesLeft:        .long 0

ProofInt16:
    cmpb $0, %cs:busy
    jne chain
    pushw %ax
    andb $0xEF, %ah                 # 10h and 11h are the enhanced forms of 00h and 01h
    cmpb $1, %ah
    popw %ax
    ja chain
    movb %ah, %cs:requestAh
again:
    movb $0x11, %ah
    pushfw
    lcallw *%cs:ProofOldInt16
    jz noKey
    cmpw %cs:ProofHotKey, %ax
    jne keyThere
    movb $0x10, %ah                 # take the hot key out of the buffer
    pushfw
    lcallw *%cs:ProofOldInt16
    call popup
    jmp again
noKey:
    testb $1, %cs:requestAh
    jnz keyThere                    # a peek: the old handler answers "no key"
    sti
    hlt
    jmp again
keyThere:
    movb %cs:requestAh, %ah
chain:
    ljmpw *%cs:ProofOldInt16

popup:
    movb $1, %cs:busy
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    movw %ss, %cs:savedSs
    movl %esp, %cs:savedEsp
    movw %cs, %ax
    movw %ax, %ss
    movl $kernelStackTop, %esp
    movw %ax, %ds
    movw %ax, %es
    cld
    movb $0x51, %ah                 # the interrupted program's PSP
    int $0x21
    movw %bx, interruptedPsp
    movw ProofPsp, %bx
    movb $0x50, %ah
    int $0x21
    call exchange
    movl %esp, kernelEsp
    movw ProofImageDs, %ax
    movw %ax, %ds
    movw %ax, %es
    movw %ax, %ss
    movl %cs:ProofImageSp, %esp
    lcallw *%cs:ProofPopupEntry
    cld
    movw %cs, %ax
    movw %ax, %ss
    movl %cs:kernelEsp, %esp
    movw %ax, %ds
    movw %ax, %es
    call exchange
    movw interruptedPsp, %bx
    movb $0x50, %ah
    int $0x21
    movw savedSs, %ss
    movl savedEsp, %esp
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    movb $0, %cs:busy
    ret

# Memory goes to the work file while the image file comes into memory, 32 KB at a time,
# so no buffer is needed; then the work file becomes the image file. The same call serves
# both directions.
exchange:
    movw $0x3D00, %ax
    movw $ProofImageName, %dx
    int $0x21
    jc swapError
    movw %ax, imageHandle
    movb $0x3C, %ah
    xorw %cx, %cx
    movw $ProofWorkName, %dx
    int $0x21
    jc swapError
    movw %ax, workHandle
    movw ProofSwapSegment, %ax
    movw %ax, unitSegment
    movl ProofSwapBytes, %eax
    movl %eax, bytesLeft
1:  movl bytesLeft, %ecx
    cmpl $0x8000, %ecx
    jbe 2f
    movl $0x8000, %ecx
2:  subl %ecx, bytesLeft
    movw workHandle, %bx
    movb $0x40, %ah
    xorw %dx, %dx
    pushw %cx
    movw unitSegment, %ds
    int $0x21
    movw %cs, %ax
    movw %ax, %ds
    popw %cx
    jc swapError
    movw imageHandle, %bx
    movb $0x3F, %ah
    xorw %dx, %dx
    movw unitSegment, %ds
    int $0x21
    movw %cs, %ax
    movw %ax, %ds
    jc swapError
    addw $0x800, unitSegment
    cmpl $0, bytesLeft
    jne 1b
    movw imageHandle, %bx
    movb $0x3E, %ah
    int $0x21
    movw workHandle, %bx
    movb $0x3E, %ah
    int $0x21
    movb $0x41, %ah
    movw $ProofImageName, %dx
    int $0x21
    movb $0x56, %ah
    movw $ProofWorkName, %dx
    movw $ProofImageName, %di
    int $0x21
    jc swapError
    ret
swapError:
    movw %cs, %ax
    movw %ax, %ds
    incw ProofSwapErrors
    ret

    .balign 4
kernelStack:      .space 512
kernelStackTop:
    .balign 16

    # No part of the program runs code on its stack.
    .section .note.GNU-stack,"",@progbits
