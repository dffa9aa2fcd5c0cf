// Included first by every header of the simulated PC.
#pragma once

#if defined(TAZU_ENGINE_SOURCE)
#error "the engine reaches the machine only through platform/dos_services.h and platform/video_bios.h"
#endif
