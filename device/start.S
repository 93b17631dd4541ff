@ The process entry of a handheld program. The kernel starts it with sp at argc, followed by the
@ argv pointers, a null pointer, the envp pointers and another null pointer. ARMv4T: no blx.
	.text
	.arm
	.global	_start
	.type	_start, %function
_start:
	mov	fp, #0			@ the outermost frame
	mov	lr, #0
	ldr	r0, [sp]		@ argc
	add	r1, sp, #4		@ argv
	add	r2, r1, r0, lsl #2
	add	r2, r2, #4		@ envp: past argv's null pointer
	bic	sp, sp, #7		@ the procedure call standard wants an 8-byte aligned stack
	bl	__ostra_start		@ never returns
	b	.
	.size	_start, . - _start
