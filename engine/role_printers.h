// Included by a program behind its definitions of the templates print_role
// and print_banner_then (engine/engine.h): both for every role of the role list
// (engine/messages.h), which the engine's calls then find at link time.
#pragma once

#include "engine/engine.h"

#define ROLE_PRINTER_INSTANCE(role)                                                                \
    template void print_role<role>();                                                              \
    template void print_banner_then<role>();
ENUMERATE_MESSAGE_ROLES(ROLE_PRINTER_INSTANCE)
#undef ROLE_PRINTER_INSTANCE
