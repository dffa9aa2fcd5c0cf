// The engine's operations one at a time: the command capture, the digit
// helpers, and what the case tables cannot show of the catalogues.
#include "engine/engine.h"
#include "engine/run_state.h"
#include "profiles/profiles.h"

#include "platform/sim/sim_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

std::string captured(const std::string& characters, uint8_t count)
{
    uint8_t tail[128] = {};
    tail[0] = count;
    std::memcpy(tail + 1, characters.data(), std::min<size_t>(characters.size(), 127));
    run_state = RunState{};
    capture_command_line(tail);
    EXPECT_EQ(run_state.cursor, 0);
    return std::string(reinterpret_cast<const char*>(run_state.command_buffer), sizeof run_state.command_buffer);
}

TEST(CaptureCommandLine, UpperCasesOnlyTheLettersAToZAndEndsWithTwoCr)
{
    // Every byte value but CR, in the order it was typed.
    std::string characters;
    for (int byte = 0x01; byte < 0x100 && characters.size() < 127; byte += 2)
        characters += char(byte);
    characters.resize(127, 'z');
    const std::string buffer = captured(characters, 127);
    for (size_t i = 0; i < 127; ++i) {
        const auto typed = static_cast<unsigned char>(characters[i]);
        const unsigned char want = (typed >= 'a' && typed <= 'z') ? typed - 0x20 : typed;
        EXPECT_EQ(static_cast<unsigned char>(buffer[i]), want) << "position " << i;
    }
    EXPECT_EQ(buffer.substr(127), "\r\r");
}

TEST(CaptureCommandLine, KeepsShortTailsAndDoubleByteCharacters)
{
    struct Row {
        std::string typed;
        std::string stored;
    };
    const Row rows[] = {
        {"", "\r\r"},
        {" vt", " VT\r\r"},
        {" `az{", " `AZ{\r\r"},
        // The second byte of a Shift-JIS character in a-z changes too: the
        // conversion knows nothing of double-byte characters.
        {" \x83r", " \x83R\r\r"},
    };
    for (const Row& row : rows) {
        const std::string buffer = captured(row.typed, uint8_t(row.typed.size()));
        EXPECT_EQ(buffer.substr(0, row.stored.size()), row.stored) << row.typed;
    }
}

TEST(CaptureCommandLine, ClampsACorruptCountTo127)
{
    for (const int count : {128, 200, 255}) {
        const std::string buffer = captured(std::string(127, 'a'), uint8_t(count));
        EXPECT_EQ(buffer, std::string(127, 'A') + "\r\r") << count;
    }
}

TEST(HexDigitValue, DecodesDigitsAndUpperCaseLettersOnly)
{
    for (int c = 0; c < 256; ++c) {
        uint8_t want = 0xFF;
        if (c >= '0' && c <= '9')
            want = uint8_t(c - '0');
        if (c >= 'A' && c <= 'F')
            want = uint8_t(c - 'A' + 10);
        EXPECT_EQ(hex_digit_value(uint8_t(c)), want) << c;
    }
    // The borders, spelled out.
    EXPECT_EQ(hex_digit_value('/'), 0xFF);
    EXPECT_EQ(hex_digit_value(':'), 0xFF);
    EXPECT_EQ(hex_digit_value('@'), 0xFF);
    EXPECT_EQ(hex_digit_value('G'), 0xFF);
    EXPECT_EQ(hex_digit_value('a'), 0xFF);
    EXPECT_EQ(hex_digit_value('0'), 0);
    EXPECT_EQ(hex_digit_value('9'), 9);
    EXPECT_EQ(hex_digit_value('A'), 10);
    EXPECT_EQ(hex_digit_value('F'), 15);
}

TEST(PrintHexByte, PrintsTwoUpperCaseDigitsThroughPrintChar)
{
    struct Row {
        uint8_t value;
        const char* printed;
    };
    for (const Row row : {Row{0x00, "00"}, Row{0x0A, "0A"}, Row{0x9F, "9F"}, Row{0xFF, "FF"}, Row{0x70, "70"}}) {
        sim::SimulatedPc pc;
        sim::attach_pc(&pc);
        print_hex_byte(row.value);
        sim::attach_pc(nullptr);
        EXPECT_EQ(pc.console, row.printed);
        ASSERT_EQ(pc.calls.size(), 2u);
        EXPECT_EQ(pc.calls[0].text.rfind("print_char(", 0), 0u);
        EXPECT_EQ(pc.calls[1].text.rfind("print_char(", 0), 0u);
    }
}

// The bytes a role prints: its text up to the "$".
std::string role_text(const BuildProfile& profile, MessageRole role)
{
    // The pool holds no NUL, so the "$" is looked for, not a string's end.
    const char* text = profile.catalogue[role];
    size_t length = 0;
    while (text[length] != '$')
        ++length;
    return std::string(text, length);
}

// The case tables pin every other role's bytes, through what the runs
// print; this one only the start-up code prints, on a processor older
// than the 386, which no table runs on.
TEST(Catalogues, EachProgramRefusesAnOlderProcessorInItsOwnWords)
{
    EXPECT_EQ(role_text(tazu_profile, MSG_NEEDS_386), "Needs a 386 or later CPU.\r\n");
    EXPECT_EQ(role_text(kobu_profile, MSG_NEEDS_386), "Needs a 386.\r\n");
}

TEST(TazuCatalogue, BannerSecondLineIsOneBlankAnd37Characters)
{
    const std::string banner = role_text(tazu_profile, MSG_BANNER);
    const size_t first_end = banner.find("\r\n");
    const std::string second = banner.substr(first_end + 2, banner.find("\r\n", first_end + 2) - first_end - 2);
    EXPECT_EQ(second.size(), 38u);
    EXPECT_EQ(second[0], ' ');
    EXPECT_NE(second[1], ' ');
    EXPECT_EQ(banner.substr(banner.size() - 4), "\r\n\r\n");
}

} // namespace
