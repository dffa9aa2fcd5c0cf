# A function that reads an argument its caller pushed, above its own
# return address (4(%esp) at entry): near-calls.py refuses it.
	.text
	.code16
	.section	.text.takes_stack_argument,"ax",@progbits
	.type	takes_stack_argument,@function
takes_stack_argument:
	pushl	%ebx
	movw	8(%esp), %ax
	popl	%ebx
	retl
.Lfunc_end0:
	.size	takes_stack_argument, .Lfunc_end0-takes_stack_argument
