/* i386-probe.c: the smallest 32-bit x86 Linux program, built by i386.sh with
   gcc -m32 -nostdlib -static (no 32-bit C library needed). It only exits with
   status 0, so that its running at all says whether this machine executes
   32-bit programs. */
void _start(void) {
  __asm__ volatile(
      "movl $1, %eax\n\t" /* exit */
      "xorl %ebx, %ebx\n\t"
      "int $0x80");
}
