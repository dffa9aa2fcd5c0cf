// Compiled as an engine source: must not build, since the engine may reach
// the machine only through the two platform interfaces.
#include "platform/dos/dos_only.h"
