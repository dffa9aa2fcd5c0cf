// The two deliverables' profiles. Each is a constant the compiler sees, so
// that a program built with one knows every text's address at compile time.
#pragma once

#include "profiles/tazu_profile.h" // Tazu
#include "profiles/kobu_profile.h" // Kobu
