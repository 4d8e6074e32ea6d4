# The resident kernel: everything of the program that stays in memory while it is resident.
#
# DOS loads it right after the PSP; the manager moves it down over the PSP's tail (PSP + 6) at
# its start. Its code reaches its data through CS; it never calls into the swap region except
# the pop-up procedure itself, which it calls far once the image is back in memory, on the
# stack given for that pop-up.
    .code16
    .include "manager_offsets.inc"

    .equ BUSY_PRINTSCREEN, 0x0001
    .equ BUSY_TIMER,       0x0002
    .equ BUSY_KEYBOARD,    0x0004
    .equ BUSY_VIDEO,       0x0008
    .equ BUSY_DISK,        0x0010
    .equ BUSY_SERIAL,      0x0020
    .equ BUSY_KEYSERVICES, 0x0040
    .equ BUSY_PRINTER,     0x0080
    .equ BUSY_ABSREAD,     0x0100
    .equ BUSY_ABSWRITE,    0x0200
    .equ BUSY_IDLE,        0x0400
    .equ BUSY_POPUP,       0x0800
    .equ FLAG_MOUSE,       0x0001
    .equ FLAG_SERIAL,      0x0020
    .equ SWAP_UNIT,        0x8000
    .equ EMS_UNIT,         0x4000
    .equ EMS_SCRATCH,      0x2000       # the work page's second half, at physical page 1
    .equ EMS_SCRATCH_PARAS, 0x400 + EMS_SCRATCH / 16
    .equ EMS_VECTORS_PARAS, 0x400       # the saved vector table: the work page's first kilobyte
    .equ VECTOR_CHUNK,     64           # a swap file's vector table comes in through this

    .section .kernel, "awx"
# The first 16 bytes hold no code and no field the C++ side reads as a pointer.
# While no pop-up runs: the kernel's own Ctrl-Break, Ctrl-C and critical-error handlers (set by
# start-up); while one runs: the interrupted program's, which change places with them.
    .globl KernelBreakVectors, KernelTableFingerprint
KernelBreakVectors:
breakVectors:            .space 12
# The fingerprint of the image's vector table on the swap medium, as the kernel or start-up
# last wrote it there: a table read at swap-in must match it before any of its vectors is used.
KernelTableFingerprint:
tableFingerprint:        .long 0

# ---------------------------------------------------------------- data ----
    .globl KernelManagerBlock
KernelManagerBlock:
# The pop-up entries, the block's first field: the kernel calls them through this name.
popupProcedureTable:     .space MB_SIZE
    .if MB_popupProcedures
    .error "the pop-up entries must be the manager block's first field"
    .endif
    .globl KernelBusyFlags, KernelEnhancedKeyboard, KernelTestCriticalWhenIdle
    .globl KernelProgramPsp
    .globl KernelDos3, KernelNetworkAtStart
KernelBusyFlags:         .word 0
multiplexSignature:      MULTIPLEX_SIGNATURE
multiplexSignatureEnd:
KernelEnhancedKeyboard:  .byte 0
KernelTestCriticalWhenIdle: .byte 1
KernelProgramPsp:        .word 0
KernelDos3:              .byte 1
KernelNetworkAtStart:    .byte 0
    .globl KernelSwapDrive
KernelSwapDrive:         .byte 0        # drive of the swap files, 1 = A, 0 = the current one

# Where the shared guard keeps BX and its return address while interrupts are disabled.
guardBx:                 .word 0
guardReturn:             .word 0

# The critical error the last DOS call of a pop-up met: the pop-up side's DOS filter (which lies
# in the image) reads it here.
    .globl KernelCriticalErrorCode
KernelCriticalErrorCode:
criticalErrorCode:       .byte 0
interruptedSs:           .word 0
interruptedEsp:          .long 0
interruptedPsp:          .word 0
blockTypeWhileIn:        .byte 0x5A
bytesLeft:               .long 0
unitSegment:             .word 0
transferHandle:          .word 0
statusColumns:           .byte 0
statusPage:              .byte 0
statusCursor:            .word 0
statusSaved:             .byte 0
statusCells:             .space 160
vectorChunk:             .space VECTOR_CHUNK
networkRequest:          .word 1
                         .byte 0x46
networkReply:            .word 5
                         .byte 0
networkObject:           .long 0
bellCharacter:           .byte 7
textSwappingIn:          .asciz "Swapping in..."
textSwappingOut:         .asciz "Swapping out..."
textFatal:               .asciz "Fatal error swapping between file and memory. Restart with <Ctrl>,<Alt><Del>."

# Start-up fills it with a pattern (PrivateStackFillWord), so that how deep it went can be read.
    .balign 4
    .globl KernelPrivateStack, KernelPrivateStackTop
KernelPrivateStack:
privateStack:            .space 256
KernelPrivateStackTop:
privateStackTop:

# Shorthands for the manager block's fields.
    .equ popupsEnabled,     KernelManagerBlock + MB_popupsEnabled
    .equ countdown,         KernelManagerBlock + MB_requestCountdown
    .equ requestedPopup,    KernelManagerBlock + MB_requestedPopup
    .equ pendingFlags,      KernelManagerBlock + MB_pending
    .equ ticksSinceKey,     KernelManagerBlock + MB_ticksSinceKey
    .equ hotKeyScan,        KernelManagerBlock + MB_hotKeyScan
    .equ hotKeyShift,       KernelManagerBlock + MB_hotKeyShift
    .equ waitTicks,         KernelManagerBlock + MB_popupWaitTicks
    .equ inDosAddress,      KernelManagerBlock + MB_inDosAddress
    .equ criticalAddress,   KernelManagerBlock + MB_criticalErrorAddress
    .equ registered,        KernelManagerBlock + MB_registered
    .equ moduleRecord,      KernelManagerBlock + MB_moduleRecord
    .equ managerFlags,      KernelManagerBlock + MB_managerFlags
    .equ remotePopup,       KernelManagerBlock + MB_remotePopup
    .equ procedures,        KernelManagerBlock + MB_popupProcedures
    .equ stacks,            KernelManagerBlock + MB_popupStacks
    .equ currentIndex,      KernelManagerBlock + MB_currentPopupIndex
    .equ inPopup,           KernelManagerBlock + MB_inPopup
    .equ keptParas,         KernelManagerBlock + MB_keptParas
    .equ swapFile1,         KernelManagerBlock + MB_swapFile1
    .equ swapFile2,         KernelManagerBlock + MB_swapFile2
    .equ swapAttribute,     KernelManagerBlock + MB_swapFileAttribute
    .equ swapBytes,         KernelManagerBlock + MB_swapBytes
    .equ swapPages,         KernelManagerBlock + MB_swapPages
    .equ emsChosen,         KernelManagerBlock + MB_emsChosen
    .equ diskChosen,        KernelManagerBlock + MB_diskChosen
    .equ emsHandle,         KernelManagerBlock + MB_emsHandle
    .equ emsFrame,          KernelManagerBlock + MB_emsPageFrame
    .equ swappingActive,    KernelManagerBlock + MB_swappingActive
    .equ unloadRequested,   KernelManagerBlock + MB_unloadRequested
    .equ showSwapMessages,  KernelManagerBlock + MB_showSwapMessages
    .equ statusAttribute,   KernelManagerBlock + MB_statusAttribute
    .equ statusRow,         KernelManagerBlock + MB_statusRow
    .equ serialSave,        KernelManagerBlock + MB_serialSave
    .equ savedMouse,        KernelManagerBlock + MB_savedMouseHandler
    .equ toneTicks,         KernelManagerBlock + MB_toneTicks
    .equ toneSpeakerBits,   KernelManagerBlock + MB_toneSpeakerBits
    .equ multiplexNumber,   KernelManagerBlock + MB_multiplexNumber
    .equ hotKeyList,        KernelManagerBlock + MB_hotKeyList
    .equ regionSegment,     KernelManagerBlock + MB_regionSegment
    .equ regionHeader,      KernelManagerBlock + MB_regionHeader
    .equ regionOwnerWhileIn, KernelManagerBlock + MB_regionOwnerWhileIn

# Only a bench build (make bench) takes time stamps; the shipped kernel has none of it.
.macro BENCH_STAMP n
#ifdef CHRONEX_BENCH
    pushw %di
    movw $\n * 6, %di
    call benchStamp
    popw %di
#endif
.endm

# ------------------------------------------------------- hooked vectors ----
# Every vector the copy hooks, in one list: the interrupt number and the offset of its entry,
# which starts with an interrupt-sharing header (a short jump over it, the next handler in
# the chain, "KB", the EOI flag, a short jump to a far reset routine, reserved bytes). The
# list is what the multiplex call 04h returns, and what the manager hooks, unhooks and checks
# before it unloads; the header's next handler is the only place where the previous handler
# is kept, since a program that removes itself from the chain below may change it. The
# guarded interrupts come first, in the order of the guard entries; 10h, 14h and 17h, hooked
# only under DOS 10 and later, come last before 2Dh, so that the manager can end the list
# early without moving any other entry.
    .equ ISP_NEXT, 2
.macro HOOK_ENTRY name, body
    .globl \name
\name:
    .byte 0xEB, 0x10
    .long 0
    .word 0x424B
    .byte 0                             # not the primary handler of a hardware interrupt
    .byte 0xEB
    .byte ispReset - (. + 1)
    .space 7
    jmp \body
.endm
    .globl KernelHookList
KernelHookList:
hookList:
    .irp vector, 05, 13, 25, 26, 09, 08, 16, 28, 10, 14, 17, 2D
    .byte 0x\vector
    .word KernelInt\vector
    .endr

hookEntries:
    HOOK_ENTRY KernelInt05, guard05
    HOOK_ENTRY KernelInt13, guard13
    HOOK_ENTRY KernelInt25, guard25
    HOOK_ENTRY KernelInt26, guard26
    HOOK_ENTRY KernelInt09, keyboardHandler
    HOOK_ENTRY KernelInt08, timerHandler
ispReset:
    lretw
    HOOK_ENTRY KernelInt16, keyServicesHandler
    HOOK_ENTRY KernelInt28, idleHandler
    HOOK_ENTRY KernelInt10, guard10
    HOOK_ENTRY KernelInt14, guard14
    HOOK_ENTRY KernelInt17, guard17
    HOOK_ENTRY KernelInt2D, multiplexHandler
hookEntriesEnd:

# ------------------------------------------------------- guard wrappers ----
# A guarded interrupt: marked busy while the previous handler runs, passed straight on when
# it is already in progress. Each entry is four bytes, so that the address a near call leaves
# on the stack says which interrupt it is: index * 4 into the busy bits, index * 3 into the
# hook list, whose entry's header holds the previous handler. That handler is entered by a far
# return, with the caller's flags and a far return into guardAfter as its frame, and under it
# the index and the caller's own frame (8 bytes more of the caller's stack than its frame).
# The result flags go into the caller's frame, and the busy bit is clear again when the
# interrupt goes on at its continuation: an IRET, or the timer's, the keyboard services' and
# the idle call's own checks, which may continue into TryPopup.
.macro GUARD_ENTRY name
\name:
    cli
    call guardBody
.endm
guardEntries:
    GUARD_ENTRY guard05
    GUARD_ENTRY guard13
    GUARD_ENTRY guard25
    GUARD_ENTRY guard26
    GUARD_ENTRY keyboardGuard
    GUARD_ENTRY timerGuard
    GUARD_ENTRY keyServicesGuard
    GUARD_ENTRY idleGuard
    GUARD_ENTRY guard10
    GUARD_ENTRY guard14
    GUARD_ENTRY guard17
# Per guarded interrupt: its busy bit, and where it goes on after the previous handler.
guardBits:
    .word BUSY_PRINTSCREEN, KernelIretStub, BUSY_DISK, KernelIretStub
    .word BUSY_ABSREAD, KernelIretStub, BUSY_ABSWRITE, KernelIretStub
    .word BUSY_KEYBOARD, KernelIretStub, BUSY_TIMER, timerGoesOn
    .word BUSY_KEYSERVICES, keyServicesGoOn, BUSY_IDLE, idleGoesOn
    .word BUSY_VIDEO, KernelIretStub, BUSY_SERIAL, KernelIretStub, BUSY_PRINTER, KernelIretStub
    .if guardBits - guardEntries - 44
    .error "each guard entry must be four bytes"
    .endif

# Interrupts are disabled from the entry to the far return, so the scratch words are safe.
guardBody:
    popw %cs:guardReturn
    movw %bx, %cs:guardBx
    movw %cs:guardReturn, %bx
    subw $guardEntries + 4, %bx
    pushw %ax
    movw %cs:guardBits(%bx), %ax
    testw %ax, %cs:KernelBusyFlags
    jnz 1f
    orw %ax, %cs:KernelBusyFlags
    popw %ax
    pushw %bx                           # the index, under the previous handler's frame
    pushw %bp
    movw %sp, %bp
    movw 8(%bp), %bp                    # the caller's flags, for that frame
    movw %bp, %cs:guardReturn
    popw %bp
    pushw %cs:guardReturn
    pushw %cs
    pushw $guardAfter
    jmp 2f
1:  popw %ax
2:  shrw $2, %bx
    imulw $3, %bx, %bx
    movw %cs:hookList + 1(%bx), %bx
    pushw %cs:ISP_NEXT + 2(%bx)
    pushw %cs:ISP_NEXT(%bx)
    movw %cs:guardBx, %bx
    lretw

# Reached by the previous handler's return, with the guard's index on the stack and the
# caller's own frame under it, which takes the result flags.
guardAfter:
    pushfw
    cli
    movw %bx, %cs:guardBx
    pushw %bp
    movw %sp, %bp                       # bp, result flags, index, the caller's IP, CS, flags
    movw 2(%bp), %bx
    movw %bx, 10(%bp)
    movw 4(%bp), %bx
    popw %bp
    addw $4, %sp
    pushw %ax
    movw %cs:guardBits(%bx), %ax
    notw %ax
    andw %ax, %cs:KernelBusyFlags
    popw %ax
    pushw %cs:guardBits + 2(%bx)
    movw %cs:guardBx, %bx
    ret

    .globl KernelIretStub
KernelIretStub:
    iret

# Counting down once: a request that waited through enough busy ticks lapses. The user hears
# that the key came too late to be served: a short tone, made straight at the speaker ports
# because neither the BIOS nor DOS may be called from here. Port 61h's two speaker bits as they
# were before it are kept, once per tone, to be put back when it ends.
    .equ TONE_DIVISOR, 1193             # 1,193,182 Hz / 1193: about 1 kHz
    .equ TONE_TICKS, 2                  # about 110 ms
countDownOnce:
    decw %cs:countdown
    jnz 1f
    pushw %bx
    movzbw %cs:requestedPopup, %bx
    movb $0, %cs:pendingFlags - 1(%bx)
    popw %bx
    pushw %ax
    movb $0xB6, %al                     # channel 2: low then high byte, square wave
    outb %al, $0x43
    movw $TONE_DIVISOR, %ax
    outb %al, $0x42
    movb %ah, %al
    outb %al, $0x42
    inb $0x61, %al
    cmpb $0, %cs:toneTicks              # a tone sounding already: its bits are kept
    jne 2f
    pushw %ax
    andb $0x03, %al
    movb %al, %cs:toneSpeakerBits
    popw %ax
2:  orb $0x03, %al                      # gate channel 2 and connect it to the speaker
    outb %al, $0x61
    popw %ax
    movb $TONE_TICKS, %cs:toneTicks
1:  ret

# The tone stops: port 61h's two speaker bits go back as they were before it. Channel 2's
# divisor cannot be read back, so it stays the tone's.
endTone:
    pushw %ax
    inb $0x61, %al
    andb $0xFC, %al
    orb %cs:toneSpeakerBits, %al
    outb %al, $0x61
    popw %ax
    ret

# ------------------------------------------------------------ timer 08h ----
# Every tick counts towards the time since the last key, which the keyboard handler zeroes:
# a count, unlike a tick stamp, gives the last key's moment over any span, midnights and days
# included. The lapse tone ends on its own ticks, whatever a new request does meanwhile; the
# other bits of port 61h belong to the keyboard and the BIOS.
timerHandler:
    incl %cs:ticksSinceKey
    cmpb $0, %cs:toneTicks
    je timerRequest
    decb %cs:toneTicks
    jnz timerRequest
    call endTone
timerRequest:
    cmpw $0, %cs:countdown
    jne 1f
    ljmpw *%cs:KernelInt08 + ISP_NEXT
1:  testw $BUSY_TIMER, %cs:KernelBusyFlags
    jz 2f
    call countDownOnce
    ljmpw *%cs:KernelInt08 + ISP_NEXT
2:  jmp timerGuard
timerGoesOn:
    cmpw $0, %cs:countdown
    je 3f
    testw $0xFFFF, %cs:KernelBusyFlags
    jz TryPopup
    call countDownOnce
3:  iret

# ------------------------------------------------- keyboard hardware 09h ----
keyboardHandler:
    sti
    pushw %ax
    pushw %bx
    pushw %ds
    inb $0x60, %al
    testb %al, %al                      # 0 marks a pop-up without a hot key
    jz notHotKey
    movw $MB_POPUP_SLOTS, %bx
2:  cmpb %cs:hotKeyScan - 1(%bx), %al
    je 3f
    decw %bx
    jnz 2b
    jmp notHotKey
3:  movw $0x40, %ax                     # bx = the pop-up number
    movw %ax, %ds
    movb 0x17, %al
    andb $0x0F, %al
    cmpb %cs:hotKeyShift - 1(%bx), %al
    jne notHotKey
    call fileRequest
    inb $0x61, %al                      # acknowledge the key: it never reaches the BIOS
    movb %al, %ah
    orb $0x80, %al
    outb %al, $0x61
    movb %ah, %al
    outb %al, $0x61
    cli
    movb $0x20, %al
    outb %al, $0x20
    popw %ds
    popw %bx
    popw %ax
    iret
# The moment of a key released while no Shift, Ctrl or Alt is held is kept as the last key:
# a hot key's own keys are all held until it is pressed, so they never count, and no key of
# it released after the request moves the moment either.
notHotKey:
    testb %al, %al
    jns 4f
    pushw $0x40
    popw %ds
    testb $0x0F, 0x17
    jnz 4f
    andl $0, %cs:ticksSinceKey
4:  popw %ds
    popw %bx
    popw %ax
    jmp keyboardGuard

# bx = a pop-up number: its request is filed, as its hot key does, unless pop-ups are off,
# the first image is not yet written (nothing to pop up), or a request already waits. AX goes.
fileRequest:
    cli
    cmpb $0, %cs:popupsEnabled
    je 1f
    cmpb $0, %cs:swappingActive
    je 1f
    cmpw $0, %cs:countdown
    jne 1f
    cmpb $0, %cs:pendingFlags - 1(%bx)
    jne 1f
    movb $1, %cs:pendingFlags - 1(%bx)
    movb %bl, %cs:requestedPopup
    movw %cs:waitTicks, %ax
    movw %ax, %cs:countdown
1:  sti
    ret

# ------------------------------------------------ keyboard services 16h ----
keyServicesHandler:
    sti
    cmpw $0xF0F0, %ax
    je 2f
    cmpw $0xE0E0, %ax
    je 2f
    testw $BUSY_KEYSERVICES, %cs:KernelBusyFlags
    jz 1f
3:  ljmpw *%cs:KernelInt16 + ISP_NEXT
2:  cmpb $0, %cs:registered             # the registry answers only for a registered copy
    je 3b
    cmpb $0xF0, %al
    je registryRecord
    jmp registryBiosArea
1:  cmpb $0x00, %ah
    je waitForKey
    cmpb $0x10, %ah
    jne otherFunction
    cmpb $0, %cs:KernelEnhancedKeyboard
    jne waitForKey
otherFunction:
    jmp keyServicesGuard
keyServicesGoOn:
    testw $0xFFFF, %cs:KernelBusyFlags
    jz TryPopup
    iret

# Between the polls of a program that waits for a key the kernel may pop up. A key wait with
# InDOS set is DOS reading the console for a program's handle read, and a real kernel makes no
# idle call then: no pop-up can start before the read ends, so the wait is one guarded call
# and a request made meanwhile lapses on its ticks instead of surprising the user later.
waitForKey:
    pushw %es
    pushw %bx
    lesw %cs:inDosAddress, %bx
    cmpb $0, %es:(%bx)
    popw %bx
    popw %es
    jne otherFunction
    pushw %ax
2:  popw %ax
    pushw %ax
    incb %ah                            # 00h -> 01h, 10h -> 11h: is a key there?
    cli
    orw $BUSY_KEYSERVICES, %cs:KernelBusyFlags
    pushfw
    lcallw *%cs:KernelInt16 + ISP_NEXT
    pushfw
    cli
    andw $~BUSY_KEYSERVICES, %cs:KernelBusyFlags
    popfw
    jnz 3f
    sti
    testw $0xFFFF, %cs:KernelBusyFlags
    jnz 2b
    pushfw
    pushw %cs
    call TryPopup
    jmp 2b
3:  popw %ax
    jmp keyServicesGuard

registryRecord:
    movw $0x0F0F, %ax
    pushw %cs
    popw %es
    movw $moduleRecord, %di
    jmp 1f

registryBiosArea:
    pushw %ds
    movw $0x40, %ax
    movw %ax, %ds
    movw $moduleRecord, 0xF0
    movw %cs, 0xF2
    popw %ds
    movw $0x1F1F, %ax
1:  movl $0, %cs:moduleRecord + MR_NEXT
    iret

# ------------------------------------------------------------ DOS idle 28h ----
idleHandler:
    cmpw $0, %cs:countdown
    je 1f
    testw $BUSY_IDLE, %cs:KernelBusyFlags
    jz 2f
1:  ljmpw *%cs:KernelInt28 + ISP_NEXT
2:  sti
    pushw %ax
    pushw %es
    pushw %bx
    lesw %cs:inDosAddress, %bx
    cmpb $2, %es:(%bx)
    jae 3f
    cmpb $0, %cs:KernelTestCriticalWhenIdle
    je 4f
    lesw %cs:criticalAddress, %bx
    movw %es, %ax
    orw %bx, %ax
    jz 4f
    cmpb $0, %es:(%bx)
    je 4f
3:  popw %bx
    popw %es
    popw %ax
    ljmpw *%cs:KernelInt28 + ISP_NEXT
4:  popw %bx
    popw %es
    popw %ax
    jmp idleGuard
idleGoesOn:
    cmpw $0, %cs:countdown
    je 5f
    testw $BUSY_POPUP, %cs:KernelBusyFlags
    jnz 5f
    movb $0, %cs:popupsEnabled
    jmp tryPopupSafe
5:  iret

# ------------------------------------------------------------- TryPopup ----
# Reached with the interrupted program's interrupt frame on the stack; ends the interrupt.
TryPopup:
    cli
    cmpb $0, %cs:popupsEnabled
    je endInterrupt
    cmpw $0, %cs:countdown
    je endInterrupt
    cmpw $0, %cs:KernelBusyFlags
    jne endInterrupt
    movb $0, %cs:popupsEnabled
    sti
    call dosBusyNow
    jnz dosBusy
tryPopupSafe:
    movw $0, %cs:countdown
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    movzbw %cs:requestedPopup, %bx
    call selectPopup
    call RunPopup
    movzbw %cs:requestedPopup, %bx
    movb $0, %cs:pendingFlags - 1(%bx)
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    jmp 2f
dosBusy:
2:  movb $1, %cs:popupsEnabled
endInterrupt:
    iret

# ZF clear when DOS is busy: InDOS or the critical-error flag is set. Registers are kept (AX
# may hold the BIOS result for the caller).
dosBusyNow:
    pushw %ax
    pushw %es
    pushw %bx
    lesw %cs:inDosAddress, %bx
    cmpb $0, %es:(%bx)
    jne 1f
    lesw %cs:criticalAddress, %bx
    movw %es, %ax
    orw %bx, %ax
    jz 1f
    cmpb $0, %es:(%bx)
1:  popw %bx
    popw %es
    popw %ax
    ret

# bx = pop-up number 1..8: its index (into the procedures and the stacks) becomes current.
selectPopup:
    decw %bx
    shlw $2, %bx
    movw %bx, %cs:currentIndex
    ret

# ---------------------------------------------------------- RemoteEntry ----
    .globl KernelRemoteEntry
# Refused while a pop-up runs: the caller finds inPopup set and no result.
KernelRemoteEntry:
    cmpb $0, %cs:remotePopup
    je 2f
    cmpb $0, %cs:inPopup
    je 1f
2:  lretw
1:  pushfw
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    movzbw %cs:remotePopup, %bx
    call selectPopup
    call RunPopup
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    popfw
    lretw

# ------------------------------------------------------ multiplex 2Dh ----
# The copy's answers to the alternate multiplex interrupt, on its own multiplex number.
multiplexHandler:
    cmpb %cs:multiplexNumber, %ah
    je 1f
    ljmpw *%cs:KernelInt2D + ISP_NEXT
1:  sti
    cmpb $0x00, %al
    je multiplexInstalled
    cmpb $0x02, %al
    je multiplexUninstall
    cmpb $0x03, %al
    je multiplexPopup
    cmpb $0x04, %al
    je multiplexHooks
    cmpb $0x05, %al
    je multiplexHotKeys
    movb $0x00, %al                     # 01h: no private entry point; 06h and on: none
    iret
multiplexInstalled:
    movb $0xFF, %al
    movw $MULTIPLEX_VERSION, %cx
    movw $multiplexSignature, %di
    jmp 2f
multiplexHooks:
    movb $0x04, %al
    movw $hookList, %bx
    jmp 2f
multiplexHotKeys:
    movb $0xFF, %al
    movw $hotKeyList, %bx
2:  movw %cs, %dx
    iret

# Uninstall: the copy unloads itself through its remote pop-up, as /U asks through the
# registry record; not during a pop-up, nor while DOS is busy. 01h when it could not: it is
# switched off, or something blocks its own unload, and the caller may remove it from outside.
multiplexUninstall:
    movb $0x05, %al
    cmpw $0, %cs:KernelBusyFlags
    jne 9f
    call dosBusyNow
    jnz 9f
    movl $0, %cs:moduleRecord + MR_RESULT
    pushw %cs
    call KernelRemoteEntry
    movb $0x01, %al
    cmpb $1, %cs:moduleRecord + MR_RESULT
    jne 9f
    movb $0xFF, %al
9:  iret

# Request pop-up: filed as the hot key files it. 03h during a pop-up; 04h (BX = 0, no reason
# known) when no pop-up has a hot key, as in a copy switched off; 02h once a request waits,
# 01h when none can be filed now.
multiplexPopup:
    movb $0x03, %al
    testw $BUSY_POPUP, %cs:KernelBusyFlags
    jnz 9b
    movw $MB_POPUP_SLOTS, %bx
3:  cmpb $0, %cs:hotKeyScan - 1(%bx)
    jne 4f
    decw %bx
    jnz 3b
    movb $0x04, %al
    iret
4:  call fileRequest
    movb $0x01, %al
    cmpw $0, %cs:countdown
    je 9b
    movb $0x02, %al
    iret
multiplexEnd:

# ------------------------------------------------------------- RunPopup ----
RunPopup:
    cmpb $0, %cs:KernelNetworkAtStart
    jne 1f
    call networkLogin
    jnc 1f
    ret
1:  orw $BUSY_POPUP, %cs:KernelBusyFlags
    movb $1, %cs:inPopup
    movw %ss, %cs:interruptedSs
    movl %esp, %cs:interruptedEsp
    movw %cs, %ax
    movw %ax, %ss
    movl $privateStackTop, %esp
    movw %ax, %ds
    movw %ax, %es
    cld
    movb $0x51, %ah
    call dosBracketed
    movw %bx, interruptedPsp
    movw KernelProgramPsp, %bx
    movb $0x50, %ah
    call dosBracketed
    call exchangeBreakVectors           # before the first DOS call that can meet a disk

    cmpb $0, diskChosen
    je swapIn
    movw $0x4300, %ax                   # the image file must still be there
    movw $swapFile1, %dx
    int $0x21
    jc refusePopup
    movw $swapFile2, %dx                # a swap file 2 left over holds nothing needed now
    call deleteSwapFile
    call roomForSecondSwapFile
    jnc swapIn
refusePopup:
    movb $0x40, %ah
    movw $1, %bx
    movw $1, %cx
    movw $bellCharacter, %dx
    int $0x21
    jmp restorePsp

swapIn:
    testw $FLAG_MOUSE, managerFlags
    jz 1f
    movw $0x0014, %ax                   # take the other program's mouse handler away
    xorw %cx, %cx
    xorw %dx, %dx
    pushw %es
    pushw $0
    popw %es
    int $0x33
    movw %dx, savedMouse
    movw %es, savedMouse + 2
    movw %cx, savedMouse + 4
    popw %es
1:  movw $textSwappingIn, %si
    call showStatus
    call serialSaveAndDisable
    call exchangeBlockHeader
    BENCH_STAMP 0
    call exchangeIn
    BENCH_STAMP 1
    jnc 1f
    call undoSetUp                      # memory is as it was: only the set-up is undone
    jmp refusePopup
1:  call restoreStatus

    movw currentIndex, %bx              # the pop-up's own stack
    movl stacks(%bx), %eax
    movw stacks + 2(%bx), %ss
    movzwl %ax, %esp
    sti
    lcallw *%cs:popupProcedureTable(%bx)         # the thunk sets DS and ES from SS
# The pop-up side has put DOS's entry back in front of its own DOS filter and the image's
# vectors are in force again.
    .globl KernelAfterProcedure
KernelAfterProcedure:
afterProcedure:
    cli
    movw %cs, %ax
    movw %ax, %ss
    movl $privateStackTop, %esp
    movw %ax, %ds
    movw %ax, %es
    sti
    cld

    movw $textSwappingOut, %si
    call showStatus
    BENCH_STAMP 2
    call exchangeOut
    BENCH_STAMP 3
#ifdef CHRONEX_BENCH
    call benchPlainCopy
#endif
    call undoSetUp
    testw $FLAG_MOUSE, managerFlags
    jz 1f
    movw $0x0001, %ax
    int $0x33
1:
restorePsp:
    call exchangeBreakVectors
    movw interruptedPsp, %bx
    movb $0x50, %ah
    call dosBracketed
    cli
    movw interruptedSs, %ss
    movl interruptedEsp, %esp
    movb $0, %cs:inPopup
    andw $~BUSY_POPUP, %cs:KernelBusyFlags
    sti
    cmpb $0, %cs:unloadRequested
    je 1f
    call freeResident
1:  ret

# What the swap-in set up before the exchange, undone in reverse order: the other program's
# memory block header, serial ports, status row and mouse handler come back.
undoSetUp:
    call exchangeBlockHeader
    call serialRestore
    call restoreStatus
    testw $FLAG_MOUSE, managerFlags
    jz 1f
    movw $0x0014, %ax
    movw savedMouse + 4, %cx
    movw savedMouse, %dx
    movw savedMouse + 2, %es
    int $0x33
    pushw %ds
    popw %es
1:  ret

# The exchange writes the second swap file beside the first: without room for it the pop-up
# is refused now rather than ending in the fatal stop half way. Carry when there is no room.
roomForSecondSwapFile:
    movb $0x36, %ah
    movb KernelSwapDrive, %dl
    int $0x21
    cmpw $0xFFFF, %ax
    stc
    je 1f
    movzwl %ax, %eax
    movzwl %cx, %ecx
    mull %ecx
    jc 2f                               # more than 4 GB free
    movzwl %bx, %ecx
    mull %ecx
    jc 2f
    movl swapBytes, %ecx
    addl $MB_SAVED_VECTOR_BYTES, %ecx
    cmpl %ecx, %eax                     # carry: less free than that
1:  ret
2:  clc
    ret

# DOS 2 needs the critical-error flag raised around PSP changes; later DOS does not.
dosBracketed:
    cmpb $0, %cs:KernelDos3
    jne 1f
    pushw %es
    pushw %di
    lesw %cs:criticalAddress, %di
    movb $0xFF, %es:(%di)
    int $0x21
    movb $0x00, %es:(%di)
    popw %di
    popw %es
    ret
1:  int $0x21
    ret

# Carry set when a network shell reports a login. Its callers keep every register around
# RunPopup.
networkLogin:
    pushw %cs
    popw %ds
    pushw %cs
    popw %es
    movl $0, networkObject
    movw $networkRequest, %si
    movw $networkReply, %di
    movb $0xE3, %ah
    int $0x21
    clc
    testb %al, %al
    jnz 1f
    cmpl $0, networkObject
    je 1f
    stc
1:  ret

# While swapped in DOS sees the program's block as the last one, as large as when it ran and
# owned by the copy's PSP: the region's header's type, owner and size change places with these,
# the size being the kept paragraphs field, which holds the header's own size while a pop-up
# runs. Patching and undoing are the same.
exchangeBlockHeader:
    pushw %es
    movw regionHeader, %es
    movb blockTypeWhileIn, %al
    xchgb %al, %es:0
    movb %al, blockTypeWhileIn
    movw regionOwnerWhileIn, %ax
    xchgw %ax, %es:1
    movw %ax, regionOwnerWhileIn
    movw keptParas, %ax
    xchgw %ax, %es:3
    movw %ax, keptParas
    popw %es
    ret

# ax = the segment of a saved vector table at offset 0: it and the vector table change
# places, with interrupts disabled.
exchangeVectors:
    pushw %ds
    pushw %es
    movw %ax, %ds
    xorw %si, %si
    movw %si, %es
    xorw %di, %di
    movw $256, %cx
    cli
1:  movl %es:(%di), %eax
    xchgl %eax, (%si)
    movl %eax, %es:(%di)
    addw $4, %si
    addw $4, %di
    loop 1b
    sti
    popw %es
    popw %ds
    ret

# Vectors 1Bh, 23h and 24h change places with the break vectors, with interrupts disabled:
# once the copy's PSP is current the kernel's handlers go in and the interrupted program's are
# kept, and they change back, its own table in force again, before its PSP is. Every vector
# table the kernel and start-up write to the swap medium holds the kernel's three, so no
# other program's critical-error handler runs for a swap file or inside a pop-up, the first
# one included.
exchangeBreakVectors:
    cld
    pushw %es
    xorw %di, %di
    movw %di, %es
    movw $breakVectors, %si
    movw $0x1B * 4, %di
    cli
    call 1f
    movw $0x23 * 4, %di
    call 1f
    call 1f
    sti
    popw %es
    ret
1:  lodsl
    xchgl %eax, %es:(%di)
    movl %eax, -4(%si)
    scasl                               # di on to the next vector
    ret

# ---------------------------------------------------- pop-up-only handlers ----
    .globl KernelCriticalError
KernelCriticalError:
    movw %di, %ax                       # the error in DI's low byte
    andb $0x1F, %al
    addb $150, %al
    movb %al, %cs:criticalErrorCode
    movb $3, %al
    cmpb $0, %cs:KernelDos3
    jne 1f
    xorb %al, %al
1:  iret

# --------------------------------------------------------- status line ----
# si = message. Drawn through the BIOS so that it works on any adapter and text mode.
showStatus:
    movb $0, statusSaved
    cmpb $0, showSwapMessages
    je 9f
    movb $0x0F, %ah
    int $0x10
    cmpb $3, %al
    jbe 1f
    cmpb $7, %al
    jne 9f
1:  cmpb $80, %ah
    jbe 2f
    movb $80, %ah
2:  movb %ah, statusColumns
    movb %bh, statusPage
    movb $0x03, %ah
    int $0x10
    movw %dx, statusCursor
    xorw %cx, %cx
    movw $statusCells, %di
# Each cell is saved, then written: two blanks, the message as far as the row holds it, blanks.
3:  call cursorToStatusColumn
    movb $0x08, %ah
    movb statusPage, %bh
    int $0x10
    movw %ax, (%di)
    addw $2, %di
    movb $' ', %al
    cmpb $2, %cl
    jb 4f
    cmpb $0, (%si)
    je 4f
    lodsb
4:  movb statusAttribute, %bl
    call putCell
    cmpb statusColumns, %cl
    jb 3b
    call restoreCursor
    movb $1, statusSaved
9:  ret

restoreStatus:
    cmpb $0, statusSaved
    je 9f
    xorw %cx, %cx
    movw $statusCells, %si
1:  call cursorToStatusColumn
    lodsw
    movb %ah, %bl
    call putCell
    cmpb statusColumns, %cl
    jb 1b
    call restoreCursor
    movb $0, statusSaved
9:  ret

# al = character, bl = attribute: written at the cursor, which is at column cl; cl moves on.
putCell:
    movb $0x09, %ah
    movb statusPage, %bh
    pushw %cx
    movw $1, %cx
    int $0x10
    popw %cx
    incb %cl
    ret

# cl = column on the status row.
cursorToStatusColumn:
    pushw %ax
    pushw %bx
    pushw %dx
    movb $0x02, %ah
    movb statusPage, %bh
    movb statusRow, %dh
    movb %cl, %dl
    int $0x10
    popw %dx
    popw %bx
    popw %ax
    ret

restoreCursor:
    movb $0x02, %ah
    movb statusPage, %bh
    movw statusCursor, %dx
    int $0x10
    ret

fatalSwapStop:
    pushw %cs
    popw %ds
    movb $1, showSwapMessages
    movw $textFatal, %si
    call showStatus
    sti
1:  hlt
    jmp 1b

# --------------------------------------------------------- serial guard ----
serialSaveAndDisable:
    testw $FLAG_SERIAL, managerFlags
    jz 9f
    pushw %es
    movw $0x40, %ax
    movw %ax, %es
    xorw %si, %si
1:  movw %es:(%si), %dx
    testw %dx, %dx
    jz 2f
    cmpb $0xFF, serialSave + 1(%si)
    je 2f
    incw %dx
    inb %dx, %al
    movb %al, serialSave(%si)
    testb %al, %al
    jz 2f
    xorb %al, %al
    outb %al, %dx
    decw %dx
    inb %dx, %al
    addw $2, %dx
    inb %dx, %al
    addw $3, %dx
    inb %dx, %al
    incw %dx
    inb %dx, %al
2:  addw $2, %si
    cmpw $8, %si
    jb 1b
    popw %es
9:  ret

serialRestore:
    testw $FLAG_SERIAL, managerFlags
    jz 9f
    pushw %es
    movw $0x40, %ax
    movw %ax, %es
    xorw %si, %si
1:  movb serialSave(%si), %al
    testb %al, %al
    jz 2f
    movw %es:(%si), %dx
    testw %dx, %dx
    jz 2f
    incw %dx
    outb %al, %dx
2:  addw $2, %si
    cmpw $8, %si
    jb 1b
    popw %es
9:  ret

# ---------------------------------------------------------- swapping ----
# Low, the swap region begins right after the kernel; in upper memory, where the low memory
# the copy left began.
swapRegionStart:
    movw regionSegment, %ax
    ret

# The two exchanges. Swap-in returns carry when it refused: memory is then as it was.
# Swap-out always returns with the other program's memory back, or stops the PC.
exchangeIn:
    cmpb $0, emsChosen
    jne emsIn

# Disk at swap-in: the vector table and memory go to a new swap file 2, then swap file 1's
# vector table and image come in. Until swap file 2 holds all of it and swap file 1 is open,
# no byte of memory has changed. Swap file 1 stays as it is: swap-out writes the image back
# over it in place, so it needs no new room on the disk, whatever the pop-up writes there
# meanwhile. Each swap file holds the vector table in its first kilobyte, then the region.
diskIn:
    movb $0x3C, %ah
    movw swapAttribute, %cx
    movw $swapFile2, %dx
    int $0x21
    jc 9f
    movw %ax, transferHandle
    call writeVectors
    jc 1f
    movb $0x40, %bl
    call transferRegion
1:  call closeTransfer
    jc 8f
    movw $0x3D02, %ax                   # opened for writing too: swap-out must write over it
    movw $swapFile1, %dx
    int $0x21
    jc 8f
    movw %ax, transferHandle
    xorw %bp, %bp                       # its vector table is checked whole first
    call readVectors
    jc 3f
    cmpl tableFingerprint, %edx
    jne 3f
    xorw %dx, %dx
    call seekTransfer
    jc 3f
    incw %bp
    call readVectors                    # the image's vectors before its memory
    jc 2f
    movb $0x3F, %bl
    call transferRegion
2:  call closeTransfer
    jnc 9f
    movw $swapFile2, %dx                # the image came in only in part: the memory goes back
    call readBack
    jmp 8f
3:  call closeTransfer                  # nothing came in: memory and vectors are as they were
8:  movw $swapFile2, %dx
    call deleteSwapFile
    stc
9:  ret

exchangeOut:
    cmpb $0, emsChosen
    jne emsOut

# Disk at swap-out: the vector table and the image go back over swap file 1, then swap file 2
# gives the other program its memory and then its vectors back, and goes. Swap file 2 holds
# the only copy of that memory, so it is only ever read here. An image that cannot be saved
# switches the copy off for good: with no pop-up on any scan code and no remote pop-up, the
# keyboard handler passes its hot key on and RemoteEntry returns at once, so the lost image
# never runs; /U removes the copy from outside. Only a memory that cannot be read back stops
# the PC.
diskOut:
    movw $0x3D02, %ax
    movw $swapFile1, %dx
    int $0x21
    jc 1f
    movw %ax, transferHandle
    call writeVectors
    jc 3f
    movb $0x40, %bl
    call transferRegion
    jc 3f
    xorw %dx, %dx                       # the next swap-in checks the table against what
    call seekTransfer                   # the file holds now
    jc 3f
    xorw %bp, %bp
    call readVectors
    jc 3f
    movl %edx, tableFingerprint
3:  call closeTransfer
    jnc 2f
1:  pushw %cs
    popw %es
    movw $hotKeyScan, %di
    movw $MB_hotKeyShift - MB_hotKeyScan, %cx
    xorb %al, %al
    rep stosb
    movb %al, remotePopup
    movb %al, hotKeyList + HK_COUNT
2:  movw $swapFile2, %dx
    call readBack
    movw $swapFile2, %dx

# dx = the name of a swap file: its hidden and system attributes go, then the file.
deleteSwapFile:
    movw $0x4301, %ax
    xorw %cx, %cx
    int $0x21
    movb $0x41, %ah
    int $0x21
    ret

# dx = the swap file that holds the other program's memory: it comes back whole, its memory
# before its vectors, or the PC stops, since nothing may run in a memory that is neither
# program's.
readBack:
    movw $1, %bp                        # its vectors go into the table
    movw $0x3D00, %ax
    int $0x21
    jc 1f
    movw %ax, transferHandle
    movw $MB_SAVED_VECTOR_BYTES, %dx
    call seekTransfer
    jc 2f
    movb $0x3F, %bl
    call transferRegion
    jc 2f
    xorw %dx, %dx
    call seekTransfer
    jc 2f
    call readVectors
2:  call closeTransfer
    jc 1f
    ret
1:  jmp fatalSwapStop

# dx = a position in the first 64 KB of the transfer file. Carry on failure.
seekTransfer:
    movw $0x4200, %ax
    movw transferHandle, %bx
    xorw %cx, %cx
    int $0x21
    ret

# The vector table as it is goes to the transfer file. Carry on any failure.
writeVectors:
    movb $0x40, %ah
    movw transferHandle, %bx
    movw $MB_SAVED_VECTOR_BYTES, %cx
    xorw %dx, %dx
    pushw %ds
    movw %dx, %ds
    int $0x21
    popw %ds
    jc 1f
    cmpw %cx, %ax
    je 1f
    stc
1:  ret

# The transfer file's vector table, read from where the file stands through vectorChunk.
# bp = 0: only its fingerprint, returned in edx. Otherwise it becomes the one in force, a few
# vectors at a time with interrupts disabled: every vector is whole at any moment, and each
# handler, the image's or the other program's, is still in memory until the region changes.
# Carry on any failure, with the table changed in part.
readVectors:
    xorw %di, %di
    xorl %edx, %edx
1:  pushl %edx
    pushw %di
    movb $0x3F, %ah
    movw transferHandle, %bx
    movw $VECTOR_CHUNK, %cx
    movw $vectorChunk, %dx
    int $0x21
    popw %di
    popl %edx
    jc 3f
    cmpw %cx, %ax
    jne 2f
    movw $vectorChunk, %si
    shrw $2, %cx
    testw %bp, %bp
    jnz 4f
    call fingerprintDwords
    addw $VECTOR_CHUNK, %di
    jmp 5f
4:  pushw %es
    xorw %ax, %ax
    movw %ax, %es
    cli
    rep movsl
    sti
    popw %es
5:  cmpw $MB_SAVED_VECTOR_BYTES, %di
    jb 1b
    ret
2:  stc
3:  ret

# ds:si = cx dwords of a vector table: each joins the fingerprint in edx, turned first so that
# a vector's place counts as well as its value. Start-up's VectorTableFingerprint is the same.
fingerprintDwords:
1:  lodsl
    roll $3, %edx
    addl %eax, %edx
    loop 1b
    ret

# bl = 3Fh (read) or 40h (write): the whole region in 32 KB units. Carry on any failure.
transferRegion:
    call swapRegionStart
    movw %ax, unitSegment
    movl swapBytes, %eax
    movl %eax, bytesLeft
1:  movl bytesLeft, %ecx
    cmpl $SWAP_UNIT, %ecx
    jbe 2f
    movl $SWAP_UNIT, %ecx
2:  subl %ecx, bytesLeft
    movb %bl, %ah
    pushw %bx
    movw transferHandle, %bx
    xorw %dx, %dx
    pushw %cx
    movw unitSegment, %ds
    int $0x21
    pushw %cs
    popw %ds
    popw %cx
    popw %bx
    jc 3f
    cmpw %cx, %ax
    jne 3f
    addw $SWAP_UNIT / 16, unitSegment
    cmpl $0, bytesLeft
    jne 1b
    clc
    ret
3:  stc
    ret

# Closes the transfer file. Carry when the transfer before it (carry on entry) or the close
# failed: a close can be where DOS finds the disk full.
closeTransfer:
    pushf
    movb $0x3E, %ah
    movw transferHandle, %bx
    int $0x21
    jc 1f
    popf
    ret
1:  popf
    stc
    ret

# EMS: memory and the pages change places 16 KB at a time through physical page 0, by block
# moves through the work page's scratch half, which stays mapped at physical page 1 for the
# whole exchange. At swap-in a page that cannot be mapped is undone, the pages before it
# changing back, and the pop-up is refused; at swap-out the other program's memory would stay
# half in the pages, and the PC stops.
emsIn:
    call emsSaveMap
    jnz 8f
    call emsMapWorkPage
    jnz 6f
    call workPageFingerprint            # a table the kernel did not write changes nothing
    cmpl tableFingerprint, %edx
    jne 6f
    call emsExchangeVectors             # the image's vectors before its memory
    movl swapBytes, %ecx
    call emsExchange
    jnc 7f
    movzwl %bx, %ecx
    shll $14, %ecx
    call emsExchange
    jc emsStop
    call emsExchangeVectors
6:  call emsRestoreMap
8:  stc
    ret

# The map in force is saved around the exchange. When the save fails here nothing is lost:
# the exchange goes on, and the restore then finds an older save or none.
emsOut:
    call emsSaveMap
    call emsMapWorkPage
    jnz emsStop
    movl swapBytes, %ecx
    call emsExchange
    jc emsStop
    call emsExchangeVectors             # the other program's memory before its vectors
    call workPageFingerprint
    movl %edx, tableFingerprint
7:  call emsRestoreMap
    clc
    ret
emsStop:
    call emsRestoreMap
    jmp fatalSwapStop

emsSaveMap:
    movb $0x47, %ah
    jmp 1f
emsRestoreMap:
    movb $0x48, %ah
1:  movw emsHandle, %dx
    int $0x67
    testb %ah, %ah
    ret

emsExchangeVectors:
    call workPageVectors
    jmp exchangeVectors

# edx = the fingerprint of the vector table in the work page.
workPageFingerprint:
    pushw %ds
    call workPageVectors
    movw %ax, %ds
    xorw %si, %si
    movw $256, %cx
    xorl %edx, %edx
    call fingerprintDwords
    popw %ds
    ret

# ax = the segment of the vector table in the work page, mapped at physical page 1.
workPageVectors:
    movw emsFrame, %ax
    addw $EMS_VECTORS_PARAS, %ax
    ret

# The work page is the handle's last one, after the image's pages. ZF when it is mapped.
emsMapWorkPage:
    movw $0x4401, %ax
    movw swapPages, %bx
    decw %bx
    movw emsHandle, %dx
    int $0x67
    testb %ah, %ah
    ret

# Exchanges the first ecx bytes of the region with the pages. Carry when a page cannot be
# mapped, with bx = that page: the pages before it are exchanged, the rest are not.
emsExchange:
    movl %ecx, bytesLeft
    call swapRegionStart
    movw %ax, unitSegment
    xorw %bx, %bx
1:  movl bytesLeft, %ecx
    testl %ecx, %ecx
    jz 9f
    cmpl $EMS_UNIT, %ecx
    jbe 2f
    movl $EMS_UNIT, %ecx
2:  subl %ecx, bytesLeft
    pushw %bx
    pushw %cx
    movw $0x4400, %ax
    movw emsHandle, %dx
    int $0x67
    popw %cx
    popw %bx
    testb %ah, %ah
    jnz 8f
    pushw %bp
    pushw %ds
    pushw %es
    movw unitSegment, %ax               # memory
    movw emsFrame, %dx                  # the page
    movw %dx, %bp
    addw $EMS_SCRATCH_PARAS, %bp        # the scratch half of the work page
3:  pushw %cx                           # a half page at most: memory to scratch, the page
    cmpw $EMS_SCRATCH, %cx              # to memory, scratch to the page
    jbe 4f
    movw $EMS_SCRATCH, %cx
4:  shrw $2, %cx                        # the region is whole paragraphs
    movw %ax, %ds
    movw %bp, %es
    call moveDwords
    movw %dx, %ds
    movw %ax, %es
    call moveDwords
    movw %bp, %ds
    movw %dx, %es
    call moveDwords
    popw %cx
    addw $EMS_SCRATCH / 16, %ax
    addw $EMS_SCRATCH / 16, %dx
    subw $EMS_SCRATCH, %cx
    ja 3b
    popw %es
    popw %ds
    popw %bp
    incw %bx
    addw $EMS_UNIT / 16, unitSegment
    jmp 1b
8:  stc
9:  ret

# cx dwords from ds:0 to es:0; cx is kept.
moveDwords:
    pushw %cx
    xorw %si, %si
    xorw %di, %di
    rep movsl
    popw %cx
    ret

#ifdef CHRONEX_BENCH
# ------------------------------------------------------------- bench ----
# Time stamps around both exchanges and around a plain copy of the same bytes, appended to
# C:\XCHBENCH.BIN after every swap-out: per stamp the BIOS tick count and PIT channel 0's
# counter, which the first stamp sets to mode 2 (the same 18.2 ticks a second, a counter that
# falls evenly through each tick).
    .globl __kernel_bench               # the link's resident budget leaves this build alone
    .set __kernel_bench, 1
benchStamps:             .space 6 * 6
benchModeSet:            .byte 0
benchFile:               .asciz "C:\\XCHBENCH.BIN"
benchPlainFile:          .asciz "C:\\XCHPLAIN.$$$"

# di = the stamp's place in benchStamps.
benchStamp:
    pushl %eax
    pushw %es
    pushfw
    cli
    cmpb $0, %cs:benchModeSet
    jne 1f
    movb $1, %cs:benchModeSet
    movb $0x34, %al
    outb %al, $0x43
    xorb %al, %al
    outb %al, $0x40
    outb %al, $0x40
1:  xorw %ax, %ax
    movw %ax, %es
    movl %es:0x46C, %eax
    movl %eax, %cs:benchStamps(%di)
    xorb %al, %al
    outb %al, $0x43
    inb $0x40, %al
    movb %al, %ah
    inb $0x40, %al
    xchgb %al, %ah
    movw %ax, %cs:benchStamps + 4(%di)
    cmpw $0x8000, %ax                   # a tick due but not yet counted
    jb 2f
    movb $0x0A, %al
    outb %al, $0x20
    inb $0x20, %al
    testb $1, %al
    jz 2f
    incl %cs:benchStamps(%di)
2:  popfw
    popw %es
    popl %eax
    ret

# EMS: each of the image's pages mapped at physical page 0 and copied over itself; disk: the
# same bytes as a swap file's, the vector table and the region, written to a file and read
# back over themselves.
benchPlainCopy:
    BENCH_STAMP 4
    cmpb $0, emsChosen
    je 2f
    call emsSaveMap
    movl swapBytes, %eax
    movl %eax, bytesLeft
    xorw %bx, %bx
5:  movl bytesLeft, %ecx
    testl %ecx, %ecx
    jz 6f
    cmpl $EMS_UNIT, %ecx
    jbe 7f
    movl $EMS_UNIT, %ecx
7:  subl %ecx, bytesLeft
    pushw %bx
    pushw %cx
    movw $0x4400, %ax
    movw emsHandle, %dx
    int $0x67
    popw %cx
    popw %bx
    pushw %ds
    pushw %es
    movw emsFrame, %ax
    movw %ax, %ds
    movw %ax, %es
    xorw %si, %si
    xorw %di, %di
    shrw $1, %cx
    rep movsw
    popw %es
    popw %ds
    incw %bx
    jmp 5b
6:  call emsRestoreMap
    jmp 3f
2:  movb $0x3C, %ah
    xorw %cx, %cx
    movw $benchPlainFile, %dx
    int $0x21
    jc 3f
    movw %ax, transferHandle
    call writeVectors
    movb $0x40, %bl
    call transferRegion
    call closeTransfer
    movw $0x3D00, %ax
    movw $benchPlainFile, %dx
    int $0x21
    jc 3f
    movw %ax, transferHandle
    movb $0x3F, %ah
    movw transferHandle, %bx
    movw $MB_SAVED_VECTOR_BYTES, %cx
    xorw %dx, %dx
    pushw %ds
    movw %dx, %ds
    int $0x21
    popw %ds
    movb $0x3F, %bl
    call transferRegion
    call closeTransfer
    movb $0x41, %ah
    movw $benchPlainFile, %dx
    int $0x21
3:  BENCH_STAMP 5
    movw $0x3D01, %ax
    movw $benchFile, %dx
    int $0x21
    jnc 4f
    movb $0x3C, %ah
    xorw %cx, %cx
    int $0x21
    jc 9f
4:  movw %ax, %bx
    movw $0x4202, %ax
    xorw %cx, %cx
    xorw %dx, %dx
    int $0x21
    movb $0x40, %ah
    movw $6 * 6, %cx
    movw $benchStamps, %dx
    int $0x21
    movb $0x3E, %ah
    int $0x21
9:  ret
#endif

# ------------------------------------------------------------- unload ----
# DS is the kernel's here; ES is free, the caller puts the interrupted program's back.
freeResident:
    cmpb $0, toneTicks                  # a tone cut short by the unload ends here
    je 1f
    movb $0, toneTicks
    call endTone
1:
    cmpb $0, swappingActive
    je 3f
    cmpb $0, emsChosen
    je 2f
    movb $0x45, %ah
    movw emsHandle, %dx
    int $0x67
    jmp 3f
2:  movw $swapFile1, %dx
    call deleteSwapFile
    movw $swapFile2, %dx
    call deleteSwapFile
3:  movw KernelProgramPsp, %ax
    movw %ax, %es
    movb $0x49, %ah
    int $0x21
    ret

    .balign 16

# What the multiplex interface and the interrupt-sharing headers take of the resident bytes
# (make bench prints it): the hook list and the entries with their headers, the multiplex
# handler, the signature, and the manager block's multiplex number and hot key list.
    .globl __multiplex_bytes
    .set __multiplex_bytes, hookEntriesEnd - hookList + multiplexEnd - multiplexHandler + multiplexSignatureEnd - multiplexSignature + MB_regionSegment - MB_multiplexNumber

    # No part of the program runs code on its stack.
    .section .note.GNU-stack,"",@progbits
