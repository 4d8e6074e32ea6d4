# The kernel far-calls pop-up procedures here on the pop-up's stack, which lies in the data
# segment: DS and ES are set from SS; the C++ side picks the procedure of the current pop-up.
    .code16
    .section .text, "ax"
    .globl PopupThunk, JumpToKernelContext, PopupDosFilter, PopupFilterKernel, PopupFilterDos
PopupThunk:
    movw %ss, %ax
    movw %ax, %ds
    movw %ax, %es
    cld
    movzwl %sp, %esp
    calll DispatchPopup
    lretw

# int 21h while a pop-up procedure runs: critical errors fail the call with 150 + number. It
# lies in the image, set after the image comes in and taken away before it goes; the kernel's
# critical-error handler leaves the error in the kernel segment.
PopupFilterKernel:       .word 0        # the kernel segment
PopupFilterDos:          .long 0        # DOS's entry
PopupDosFilter:
    pushw %ds
    movw %cs:PopupFilterKernel, %ds
    movb $0, KernelCriticalErrorCode
    popw %ds
    pushfw
    lcallw *%cs:PopupFilterDos
    pushfw                              # DOS's flags at 2(%bp), the caller's at 8(%bp)
    pushw %bp
    movw %sp, %bp
    pushw %ds
    movw %cs:PopupFilterKernel, %ds
    cmpb $0, KernelCriticalErrorCode
    jne 3f
    popw %ds
    testb $1, 2(%bp)
    jz 1f
    orw $1, 8(%bp)
    jmp 2f
1:  andw $0xFFFE, 8(%bp)
2:  popw %bp
    addw $2, %sp
    iret
3:  movzbw KernelCriticalErrorCode, %ax
    movb $0, KernelCriticalErrorCode
    popw %ds
    orw $1, 8(%bp)
    jmp 2b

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
