// Prints every role's text of both catalogues, "$" included, one line per
// role: program, role number, the text's bytes in hex. The size report
// takes the floor of each build from it: the bytes of the distinct texts,
// each once.
#include "engine/messages.h"
#include "profiles/profiles.h"

#include <cstdio>
#include <cstring>

int main()
{
    const struct {
        const char* name;
        const BuildProfile& profile;
    } programs[] = {{"tazu", tazu_profile}, {"kobu", kobu_profile}};
    for (const auto& program : programs) {
        for (int role = 0; role < MSG_ROLE_COUNT; ++role) {
            const char* text = program.profile.catalogue[role];
            const size_t bytes = size_t(static_cast<const char*>(std::memchr(text, '$', 4096)) - text) + 1;
            std::printf("%s %d ", program.name, role);
            for (size_t i = 0; i < bytes; ++i)
                std::printf("%02x", static_cast<unsigned char>(text[i]));
            std::printf("\n");
        }
    }
    return 0;
}
