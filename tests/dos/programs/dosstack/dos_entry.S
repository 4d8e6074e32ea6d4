# DOS's use of its caller's stack, as a real kernel makes it, over DOSBox's DOS, which uses
# none. At each int 21h a real kernel (measured on FreeDOS; MS-DOS alike) first pushes the
# caller's registers on the caller's stack, 18 bytes (AX BX CX DX SI DI BP DS ES) over the
# interrupt's 6, and only then moves to a stack of its own; on a critical error it goes back to
# the caller's stack as it left it and raises int 24h there.
#
# Every call here pushes those 18 bytes and keeps them while DOSBox's DOS runs. A call made on
# a stack in the segment of the critical-error handler in force (the resident kernel's own DOS
# calls on its private stack, while its handler is set) also raises int 24h once on that stack
# first, as for a drive that was not ready and then answered a retry: the handler's answer is
# taken as a retry that worked, so the call itself goes on as it would have.
    .code16
    .section .kernel, "awx"
    .space 16
    .globl DosStackInt21, DosStackOld21, DosStackCriticalErrors
DosStackOld21:           .long 0
DosStackCriticalErrors:  .word 0        # how many int 24h were raised
# A block device's header, as int 24h receives one in BP:SI: its attribute word (offset 4) has
# bit 15 clear.
deviceHeader:            .long -1
                         .word 0x0000
                         .word 0, 0

DosStackInt21:
    pushw %es
    pushw %ds
    pushw %bp
    pushw %di
    pushw %si
    pushw %dx
    pushw %cx
    pushw %bx
    pushw %ax
    xorw %ax, %ax
    movw %ax, %es
    movw %ss, %ax
    cmpw %es:0x24 * 4 + 2, %ax
    jne 1f
    incw %cs:DosStackCriticalErrors
    movw $0x3802, %ax                   # disk error reading drive C:; retry, ignore, fail allowed
    movw $2, %di                        # drive not ready
    movw %cs, %bp
    movw $deviceHeader, %si
    int $0x24
1:  popw %ax                            # the caller's registers, as DOS takes them from its frame
    popw %bx
    popw %cx
    popw %dx
    popw %si
    popw %di
    popw %bp
    popw %ds
    popw %es
    pushw %es                           # and the 18 bytes stay on the caller's stack
    pushw %ds
    pushw %bp
    pushw %di
    pushw %si
    pushw %dx
    pushw %cx
    pushw %bx
    pushw %ax
    pushfw
    lcallw *%cs:DosStackOld21
    pushfw                              # the result's flags go into the caller's frame
    pushw %bp
    movw %sp, %bp
    pushw %ax
    movw 2(%bp), %ax                    # OF, SF, ZF, AF, PF, CF
    andw $0x08D5, %ax
    andw $~0x08D5, 26(%bp)
    orw %ax, 26(%bp)
    popw %ax
    popw %bp
    addw $20, %sp                       # the result's flags and the 18 bytes
    iret
    .balign 16
