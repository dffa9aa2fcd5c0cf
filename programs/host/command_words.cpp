/*
 * Turns the characters of a program's profile into one- and two-letter strings, which are the
 * words of its command line.
 */
#include "programs/host/command_words.h"

#include "engine/messages.h"

namespace host {

CommandWords command_words(Program program)
{
    const BuildProfile& profile = profile_of(program);
    CommandWords words;
    words.separators = profile.separators;
    for (const char* letter = profile.help_letters; *letter != 0; ++letter)
        words.help.emplace_back(1, *letter);
    for (const char letter : {profile.reports.mode, profile.reports.code_page, profile.reports.line_count})
        words.reports.emplace_back(1, letter);
    for (const SwitchCommand& command : profile.switch_commands) {
        std::string word(1, char(command.first));
        // Zero means the command has no second letter; appending it would put a NUL into the word.
        if (command.second != 0)
            word += char(command.second);
        words.switches.push_back(word);
    }
    return words;
}

} // namespace host
