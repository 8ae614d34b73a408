// __chkstk, which compiler-rt or mingw-w64's runtime would give and Debian
// does not ship for ARM64: clang calls it before a frame larger than a page
// so that the stack's guard page is met page by page. x15 holds the frame's
// size in 16-byte units; it touches each page below sp and changes only x16
// and x17, as the ARM64 Windows convention allows.
        .text
        .globl  __chkstk
        .p2align 2
__chkstk:
        lsl     x16, x15, #4
        mov     x17, sp
1:
        sub     x17, x17, #4096
        subs    x16, x16, #4096
        ldr     xzr, [x17]
        b.gt    1b
        ret
