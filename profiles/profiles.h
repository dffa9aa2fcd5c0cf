// The two deliverables' profiles.
#pragma once

#include "engine/messages.h"

extern const BuildProfile full_profile; // Tazu
extern const BuildProfile mini_profile; // Kobu
