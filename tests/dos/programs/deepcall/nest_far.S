# One call through the far-call entry, made as a stub between the code segments makes it, but
# back into the main segment: each takes one of the entry's frames.
    .code16
    .section .text.nest_far, "ax"
    .globl NestFar
NestFar:
    movw $Nest, FarCallTarget
    lcallw *FarIntoMain
    retl
