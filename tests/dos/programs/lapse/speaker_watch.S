# A user timer hook (int 1Ch) that counts the ticks on which the speaker is sounding: port 61h
# with bits 0 and 1 both set (channel 2 gated and connected).
    .code16
    .section .kernel, "awx"
    .space 16
    .globl LapseInt1C, LapseOldInt1C, LapseToneTicks
LapseOldInt1C:  .long 0
LapseToneTicks: .word 0
LapseInt1C:
    pushw %ax
    inb $0x61, %al
    andb $0x03, %al
    cmpb $0x03, %al
    jne 1f
    incw %cs:LapseToneTicks
1:  popw %ax
    ljmpw *%cs:LapseOldInt1C
    .balign 16

    # No part of the program runs code on its stack.
    .section .note.GNU-stack,"",@progbits
