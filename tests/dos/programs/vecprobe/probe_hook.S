# The probe's resident int 21h hook: at every open (3Dh) and create (3Ch) it records the file's
# name and the Ctrl-Break, Ctrl-C and critical-error vectors (1Bh, 23h, 24h) in force, in a ring
# of PROBE_ENTRIES. A name holding "CRIT" then meets a critical error as a real kernel raises
# one for an empty floppy: int 24h with a general failure, the answer counted, and the call
# failing with error 83 (failed through int 24h) whatever the answer. A name holding "CTLC"
# meets a Ctrl-C as DOS checks for one: int 23h, the outcome counted, then the call goes on.
# AX = FE50h answers 50FEh with ES = the probe's segment.
    .code16
    .equ PROBE_ENTRIES, 24
    .equ PROBE_NAME, 24
    .equ PROBE_ENTRY, PROBE_NAME + 12
    .section .kernel, "awx"
    .space 16
    .globl ProbeInt21, ProbeOld21, ProbeCount, ProbeLog, ProbeShell, ProbeAnswers, ProbeBreaks
ProbeOld21:  .long 0
ProbeCount:  .word 0                    # entries recorded since the log was last read
ProbeShell:  .space 12                  # the three vectors when the probe was installed
ProbeAnswers: .space 8                  # int 24h answers: ignore, retry, abort, fail
ProbeBreaks: .space 4                   # int 23h: the call went on, the program would end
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
    pushw %bx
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
    xorw %si, %si                       # what the name asks for: 0 nothing, 1 CRIT, 2 CTLC
    movw $PROBE_NAME - 3, %cx
7:  cmpl $0x54495243, %cs:(%bx)         # "CRIT"
    je 8f
    cmpl $0x434C5443, %cs:(%bx)         # "CTLC"
    je 9f
    incw %bx
    loop 7b
    jmp 10f
9:  incw %si
8:  incw %si
10: movw %si, %cx
    popw %es
    popw %ds
    popw %di
    popw %si
    cmpw $1, %cx
    popw %cx
    popw %bx
    popw %ax
    jb 0b
    je criticalError
# Ctrl-C seen during the call, as DOS checks for it: int 23h, and the caller's program ends
# when the handler returns by RETF with carry set; then the call goes on.
    pushw %bx
    pushw %bp
    movw %sp, %bp
    clc
    int $0x23
    movw $ProbeBreaks, %bx
    jnc 11f
    addw $2, %bx
11: incw %cs:(%bx)
    movw %bp, %sp
    popw %bp
    popw %bx
    jmp 0b
criticalError:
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
