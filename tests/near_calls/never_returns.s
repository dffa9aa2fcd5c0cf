# program_main as the start-up code runs on into it: it never returns, so
# near-calls.py drops the registers it saves at entry.
	.text
	.code16
	.section	.text.program_main,"ax",@progbits
	.type	program_main,@function
program_main:
	pushl	%ebp
	pushl	%ebx
	calll	leaf
	movb	$76, %ah
	int	$33
.Lfunc_end0:
	.size	program_main, .Lfunc_end0-program_main

	.section	.text.leaf,"ax",@progbits
	.type	leaf,@function
leaf:
	retl
.Lfunc_end1:
	.size	leaf, .Lfunc_end1-leaf
