# Calls between the two code segments.
#
# The main code segment holds everything the pop-up runs; the start-up segment holds what runs
# only before the copy goes resident. The compiler makes near calls only, so a call into the
# other segment goes through a stub in the caller's segment (generated at link time):
#
#     movw  $target, FarCallTarget      # the callee's offset in the other segment
#     lcallw *FarIntoMain               # or FarIntoStart: that segment's entry below
#     retl
#
# The entry moves the two return addresses (the stub's far one and the caller's near one) off
# the stack into a frame of its own, so the callee finds its stack arguments exactly where a
# near call would have left them, and puts them back when the callee returns. Registers pass
# through untouched except ECX, which a call may clobber anyway.
#
# The frames form a stack: a call may lead to a call back into the first segment. Nesting is
# bounded by the program's structure (start-up code calls the main segment, which calls back
# only into start-up helpers that call no further), far below FarCallDepth.

    .code16

    .set FarCallDepth, 16

    .section .bss
    .balign 4
FarCallFrames:
    .space FarCallDepth * 8
FarCallSavedEbx:
    .space 4

    .section .data
    .balign 4
    .globl FarCallTarget, FarIntoMain, FarIntoStart
# The high word stays 0: the entries call through all 32 bits, stubs write the low word only.
FarCallTarget:
    .long 0
FarCallTop:
    .word FarCallFrames
# Offset and segment of each entry; the program entry fills in the segments.
FarIntoMain:
    .word FarEntryMain, 0
    .size FarIntoMain, 4
FarIntoStart:
    .word FarEntryStart, 0
    .size FarIntoStart, 4

# One body for both entries; each runs in its own segment so that its near call lands there.
.macro FAR_ENTRY name
\name:
    movl %ebx, FarCallSavedEbx
    movzwl FarCallTop, %ebx
    addw $8, FarCallTop             # the frame is taken before it is written
    popl (%ebx)                     # far return into the stub
    popl 4(%ebx)                    # near return into the stub's caller
    movl FarCallSavedEbx, %ebx
    calll *FarCallTarget
    movzwl FarCallTop, %ecx
    pushl -4(%ecx)
    pushl -8(%ecx)
    subw $8, FarCallTop             # and given back only once it has been read
    lretw
    .size \name, . - \name
.endm

    .section .text.far_entry, "ax"
    .type FarEntryMain, @function
    FAR_ENTRY FarEntryMain

    .section .text2.far_entry, "ax"
    .type FarEntryStart, @function
    FAR_ENTRY FarEntryStart
