# Calls between the code segments.
#
# The main code segment holds what the user sees and what the kernel calls; the second and
# third segments hold what draws nothing and takes no callbacks: start-up code, the data layer,
# the report's engine, the export and the import. The compiler makes near calls only, so a call
# into another segment goes through a stub in the caller's segment (generated at link time):
#
#     movw  $target, FarCallTarget      # the callee's offset in the other segment
#     lcallw *FarIntoMain               # or FarIntoSecond, FarIntoThird: that segment's entry
#
# The second and third segments call each other through the main segment's stub for the
# callee: two frames for one call.
#     retl
#
# The entry moves the two return addresses (the stub's far one and the caller's near one) off
# the stack into a frame of its own, so the callee finds its stack arguments exactly where a
# near call would have left them, and puts them back when the callee returns. Registers pass
# through untouched except ECX, which a call may clobber anyway.
#
# The frames form a stack: a call may lead to a call back into the first segment. Nesting is
# bounded by the layers (the pop-up calls the data layer, which calls the platform below it,
# which calls nothing above it; start-up code calls the manager, which calls start-up helpers
# that call only the platform), a few levels, below FarCallDepth. A call past the last frame
# is not made: the entry gives the frames up and ends the program with a message
# (FarCallsTooDeep), since it could not return to its caller.
#
# The frames, FarCallTarget and FarCallSavedEbx are one set for the whole program: no handler
# that can interrupt C++ code (timer, keyboard, the mouse event recorder, Ctrl-C, critical
# errors) may call C++ code, or it would take them over half way through a call. The pop-up
# entry, which the kernel calls only while no C++ code of the image runs, is the one exception;
# the segment check proves the rule on the linked program.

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
    .globl FarCallTarget, FarIntoMain, FarIntoSecond, FarIntoThird
# The high word stays 0: the entries call through all 32 bits, stubs write the low word only.
FarCallTarget:
    .long 0
FarCallTop:
    .word FarCallFrames
# Offset and segment of each entry; the program entry fills in the segments.
FarIntoMain:
    .word FarEntryMain, 0
    .size FarIntoMain, 4
FarIntoSecond:
    .word FarEntrySecond, 0
    .size FarIntoSecond, 4
FarIntoThird:
    .word FarEntryThird, 0
    .size FarIntoThird, 4

# One body for all entries; each runs in its own segment so that its near call lands there.
# stop: how that segment calls FarCallsTooDeep in the main segment.
.macro FAR_ENTRY name, stop
\name:
    movl %ebx, FarCallSavedEbx
    movzwl FarCallTop, %ebx
    cmpw $FarCallFrames + FarCallDepth * 8, %bx
    jae 1f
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
1:  movw $FarCallFrames, FarCallTop # nothing returns through the frames again
    \stop
    .size \name, . - \name
.endm

.macro STOP_NEAR
    calll FarCallsTooDeep
.endm
.macro STOP_FAR
    movw $FarCallsTooDeep, FarCallTarget
    lcallw *FarIntoMain
.endm

    .section .text.far_entry, "ax"
    .type FarEntryMain, @function
    FAR_ENTRY FarEntryMain, STOP_NEAR

    .section .text2.far_entry, "ax"
    .type FarEntrySecond, @function
    FAR_ENTRY FarEntrySecond, STOP_FAR

    .section .text3.far_entry, "ax"
    .type FarEntryThird, @function
    FAR_ENTRY FarEntryThird, STOP_FAR

    # No part of the program runs code on its stack.
    .section .note.GNU-stack,"",@progbits
