// Included first by every source of the real-DOS platform layer.
#pragma once

#if !defined(TAZU_DOS_BUILD)
#error "platform/dos is the real-mode DOS implementation; build it with the DOS toolchain only"
#endif
#if defined(TAZU_ENGINE_SOURCE)
#error "the engine reaches the machine only through platform/dos_services.h and platform/video_bios.h"
#endif
