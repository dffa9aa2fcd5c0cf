// Included by a program behind its definition of the template print_role
// (engine/engine.h): that definition for every role of the role list
// (engine/messages.h), which the engine's calls then find at link time.
#pragma once

#include "engine/engine.h"

#define ROLE_PRINTER_INSTANCE(role) template void print_role<role>();
ENUMERATE_MESSAGE_ROLES(ROLE_PRINTER_INSTANCE)
#undef ROLE_PRINTER_INSTANCE
