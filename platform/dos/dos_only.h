// Included first by every source of the real-DOS platform layer.
#pragma once

#if !defined(TAZU_DOS_BUILD)
#error "platform/dos is the real-mode DOS implementation; build it with the DOS toolchain only"
#endif
#if defined(TAZU_ENGINE_SOURCE)
#error "the engine reaches the machine only through platform/dos_services.h and platform/video_bios.h"
#endif

// The clobbers of an asm statement that raises a DOS or BIOS interrupt
// and takes its answer in AX: every other general register but ESP,
// whose upper half at least no 16-bit service promises to keep
// (platform/dos/dos_services.cpp).
#define ALL_BUT_EAX_CLOBBERED "ebx", "ecx", "edx", "esi", "edi", "ebp"

// What keeping to the services' register contracts costs is measured by a
// second link of each program (TAZUTRUS.EXE, KOBUTRUS.COM in the -Oz
// build, never run nor shipped; the size report prints the difference),
// built with DOS_TRUSTING_SERVICE_REGISTERS: there each asm statement
// declares only the service's answers (UNPROMISED drops the rest) and the
// helpers save nothing (HELPER_SAVES, HELPER_RESTORES), their callers
// naming what they change instead (HELPER_CHANGES), as if every service
// kept every register it does not answer in.
#if defined(DOS_TRUSTING_SERVICE_REGISTERS)
#define UNPROMISED(...) "cc"
#define HELPER_SAVES ""
#define HELPER_RESTORES ""
#define HELPER_FRAME "0"
#define HELPER_CHANGES "eax", "edx", "esi", "ebp",
#define HELPER_CHANGES_AX "eax",
#define HELPER_PASSES_AX_OUT ""
#define HELPER_PASSES_AX_IN ""
#define HELPER_KEEPS_BX_IN "    push %bx\n" // INT 10h AH=0Fh answers in BH
#define HELPER_KEEPS_BX_OUT "    pop %bx\n"
#else
#define UNPROMISED(...) __VA_ARGS__
#define HELPER_SAVES "    pushal\n"
#define HELPER_RESTORES "    popal\n"
#define HELPER_FRAME "32" // PUSHAD's 32 bytes above the return address
#define HELPER_CHANGES
#define HELPER_CHANGES_AX
#define HELPER_PASSES_AX_OUT "    mov %ax, %gs\n"
#define HELPER_PASSES_AX_IN "    mov %gs, %ax\n"
#define HELPER_KEEPS_BX_IN ""
#define HELPER_KEEPS_BX_OUT ""
#endif
