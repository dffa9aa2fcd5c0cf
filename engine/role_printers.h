// Included by a program behind its definition of the template print_role
// (engine/engine.h): that definition for every role, which the engine's
// calls then find at link time.
#pragma once

#include "engine/engine.h"

static_assert(MSG_ROLE_COUNT == 25, "a role added to messages.h is added here as well");
template void print_role<MSG_BANNER>();
template void print_role<MSG_ILLEGAL_PARAMETER>();
template void print_role<MSG_USAGE>();
template void print_role<MSG_CHANGED_VTEXT>();
template void print_role<MSG_CHANGED_US>();
template void print_role<MSG_CHANGED_NORMAL>();
template void print_role<MSG_NEWLINE>();
template void print_role<MSG_CODEPAGE_IS>();
template void print_role<MSG_CP437>();
template void print_role<MSG_CP932>();
template void print_role<MSG_JAPANESE_ENV>();
template void print_role<MSG_US_ENV>();
template void print_role<MSG_NOW_NORMAL>();
template void print_role<MSG_NO_LEAD_TABLE>();
template void print_role<MSG_NOW_VTEXT>();
template void print_role<MSG_CANNOT_SET_MODE>();
template void print_role<MSG_CURRENT_MODE_EN>();
template void print_role<MSG_CURRENT_MODE_JA>();
template void print_role<MSG_MODE_SUFFIX_EN>();
template void print_role<MSG_MODE_SUFFIX_JA>();
template void print_role<MSG_UNKNOWN_ENV>();
template void print_role<MSG_UNKNOWN_MODE>();
template void print_role<MSG_SET_VIRTUAL>();
template void print_role<MSG_LINE_COUNT_IS>();
template void print_role<MSG_NEEDS_386>();
