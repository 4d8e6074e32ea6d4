# The kernel far-calls this; it near-calls the C++ pop-up inside the code segment.
    .code16
    .section .text, "ax"
    .globl ProofPopupThunk
ProofPopupThunk:
    calll ProofPopup
    lretw

    # No part of the program runs code on its stack.
    .section .note.GNU-stack,"",@progbits
