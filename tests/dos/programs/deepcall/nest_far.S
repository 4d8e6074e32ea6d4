# Calls through the far-call entries, made as the stubs between the code segments make them:
# each takes one of the entries' frames.
    .code16

# Back into the main segment, to Nest.
    .section .text.nest_far, "ax"
    .globl NestFar
NestFar:
    movw $Nest, FarCallTarget
    lcallw *FarIntoMain
    retl

# Into the second segment, where the entry is the only code of a test program: made only where
# no frame is left, so the entry must stop before it would call. Named as a stub is, because
# it is one.
    .section .text.ToSecond.PastTheLastFrame, "ax"
    .globl "ToSecond.PastTheLastFrame"
    .type "ToSecond.PastTheLastFrame", @function
"ToSecond.PastTheLastFrame":
    movw $DosEntry, FarCallTarget
    lcallw *FarIntoSecond
    retl
    .size "ToSecond.PastTheLastFrame", . - "ToSecond.PastTheLastFrame"
