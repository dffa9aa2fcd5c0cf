# A function with a frame: pushes, a local area, accesses inside it, a
# branch to a later block, a loop, and a call; near-calls.py takes it.
	.text
	.code16
	.section	.text.framed,"ax",@progbits
	.type	framed,@function
framed:
	pushl	%ebx
	subl	$8, %esp
	movl	%eax, 4(%esp)
	movb	%al, (%esp)
	testb	%al, %al
	je	.LBB0_2
.LBB0_1:
	calll	leaf
	movzbl	7(%esp), %ecx
	decb	%al
	jne	.LBB0_1
.LBB0_2:
	addl	$8, %esp
	popl	%ebx
	retl
.Lfunc_end0:
	.size	framed, .Lfunc_end0-framed

	.section	.text.leaf,"ax",@progbits
	.type	leaf,@function
leaf:
	retl
.Lfunc_end1:
	.size	leaf, .Lfunc_end1-leaf
