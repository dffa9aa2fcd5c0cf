// Compiled as an engine source: builds, since these are the engine's own
// headers and the two platform interfaces.
#include "engine/engine.h"
#include "engine/internal.h"
#include "engine/messages.h"
#include "engine/run_state.h"
#include "platform/dos_services.h"
#include "platform/video_bios.h"
