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
