# The kernel far-calls pop-up procedures here with DS = ES = SS = the data segment; the C++
# side picks the procedure of the current pop-up.
    .code16
    .section .text, "ax"
    .globl PopupThunk, JumpToKernelContext
PopupThunk:
    cld
    movzwl %sp, %esp
    calll DispatchPopup
    lretw

# eax = stack segment:pointer, edx = code segment:offset. Loads the stack and jumps there.
JumpToKernelContext:
    cli
    movl %eax, %ebx
    shrl $16, %ebx
    movw %bx, %ss
    movzwl %ax, %esp
    sti
    movl %edx, %ebx
    shrl $16, %ebx
    pushw %bx
    pushw %dx
    lretw
