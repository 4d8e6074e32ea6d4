# The probe's resident int 21h hook: at every open (3Dh) and create (3Ch) it records the file's
# name and the Ctrl-Break, Ctrl-C and critical-error vectors (1Bh, 23h, 24h) in force, in a ring
# of PROBE_ENTRIES. A name holding "CRIT" then meets a critical error as a real kernel raises
# one for an empty floppy: int 24h with a general failure, the answer counted, and the call
# failing with error 83 (failed through int 24h) whatever the answer. AX = FE50h answers 50FEh
# with ES = the probe's segment.
    .code16
    .equ PROBE_ENTRIES, 24
    .equ PROBE_NAME, 24
    .equ PROBE_ENTRY, PROBE_NAME + 12
    .section .kernel, "awx"
    .space 16
    .globl ProbeInt21, ProbeOld21, ProbeCount, ProbeLog, ProbeShell, ProbeAnswers
ProbeOld21:  .long 0
ProbeCount:  .word 0                    # entries recorded since the log was last read
ProbeShell:  .space 12                  # the three vectors when the probe was installed
ProbeAnswers: .space 8                  # int 24h answers: ignore, retry, abort, fail
ProbeLog:    .space PROBE_ENTRIES * PROBE_ENTRY

ProbeInt21:
    cmpw $0xFE50, %ax
    je 3f
    cmpb $0x3D, %ah
    je 1f
    cmpb $0x3C, %ah
    je 1f
0:  ljmpw *%cs:ProbeOld21
1:  pushw %ax
    pushw %cx
    pushw %si
    pushw %di
    pushw %ds
    pushw %es
    cld
    pushw %cs
    popw %es
    movw %cs:ProbeCount, %ax
    incw %cs:ProbeCount
2:  cmpw $PROBE_ENTRIES, %ax            # the ring: entry = count mod PROBE_ENTRIES
    jb 4f
    subw $PROBE_ENTRIES, %ax
    jmp 2b
4:  movw $ProbeLog, %di
5:  testw %ax, %ax
    jz 6f
    addw $PROBE_ENTRY, %di
    decw %ax
    jmp 5b
6:  movw %di, %bx                       # the entry
    movw %dx, %si                       # ds:dx = the name
    movw $PROBE_NAME, %cx
    rep movsb
    xorw %si, %si
    movw %si, %ds
    movw $0x1B * 4, %si
    movsw
    movsw
    movw $0x23 * 4, %si
    movw $4, %cx
    rep movsw
    movw $PROBE_NAME - 3, %cx
7:  cmpl $0x54495243, %cs:(%bx)         # "CRIT"
    je 8f
    incw %bx
    loop 7b
    popw %es
    popw %ds
    popw %di
    popw %si
    popw %cx
    popw %ax
    jmp 0b
8:  popw %es
    popw %ds
    popw %di
    popw %si
    popw %cx
    popw %ax
    pushw %bx
    pushw %si
    pushw %di
    pushw %bp
    movw $0x3802, %ax                   # disk, DOS area, read; fail, retry and ignore allowed;
                                        # drive C:
    movw $0x000C, %di                   # general failure
    xorw %bp, %bp                       # no device header
    xorw %si, %si
    int $0x24
    movzbw %al, %bx
    andb $3, %bl
    shlw $1, %bx
    incw %cs:ProbeAnswers(%bx)
    popw %bp
    popw %di
    popw %si
    popw %bx
    movw $83, %ax
    stc
    lretw $2
3:  movw $0x50FE, %ax
    pushw %cs
    popw %es
    iret
    .balign 16
