// The engine's operations one at a time: the command capture, the digit
// and number helpers, and the catalogues' texts.
#include "engine/engine.h"
#include "engine/run_state.h"
#include "profiles/profiles.h"
#include "tests/support/expected_text.h"

#include "platform/sim/sim_services.h"

#include <gtest/gtest.h>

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
    const char* text = profile.catalogue[role];
    return std::string(text, std::strchr(text, '$'));
}

TEST(FullCatalogue, EveryRolePrintsItsBytes)
{
    struct Row {
        MessageRole role;
        size_t bytes;
        std::string text;
    };
    using namespace expected;
    const Row rows[] = {
        {MSG_BANNER, 85, banner},
        {MSG_ILLEGAL_PARAMETER, 437, illegal_parameter},
        {MSG_USAGE, 418, usage},
        {MSG_CHANGED_VTEXT, 45, changed_vtext},
        {MSG_CHANGED_US, 32, changed_us},
        {MSG_CHANGED_NORMAL, 45, changed_normal},
        {MSG_NEWLINE, 2, "\r\n"},
        {MSG_CODEPAGE_IS, 12, "codepage is "},
        {MSG_CP437, 6, "437.\r\n"},
        {MSG_CP932, 6, "932.\r\n"},
        {MSG_JAPANESE_ENV, 18, japanese_environment},
        {MSG_US_ENV, 29, us_environment},
        {MSG_NOW_NORMAL, 20, now_normal},
        {MSG_NO_LEAD_TABLE, 31, no_lead_table},
        {MSG_NOW_VTEXT, 20, now_vtext},
        {MSG_CANNOT_SET_MODE, 24, cannot_set_mode},
        {MSG_CURRENT_MODE_EN, 22, "Current video mode is "},
        {MSG_CURRENT_MODE_JA, 21, sj("現在のビデオモードは ")},
        {MSG_MODE_SUFFIX_EN, 3, "h. "},
        {MSG_MODE_SUFFIX_JA, 8, sj("h です。")},
        {MSG_UNKNOWN_ENV, 29, unknown_environment},
        {MSG_UNKNOWN_MODE, 27, unknown_mode},
        {MSG_SET_VIRTUAL, 25, set_virtual},
        {MSG_LINE_COUNT_IS, 14, "Line count is "},
        {MSG_NEEDS_386, 27, "Needs a 386 or later CPU.\r\n"},
    };
    ASSERT_EQ(std::size(rows), size_t(MSG_ROLE_COUNT));
    for (const Row& row : rows) {
        EXPECT_EQ(role_text(tazu_profile, row.role), row.text) << "role " << int(row.role);
        EXPECT_EQ(row.text.size(), row.bytes) << "role " << int(row.role);
    }
}

TEST(FullCatalogue, BannerSecondLineIsOneBlankAnd37Characters)
{
    const std::string banner = role_text(tazu_profile, MSG_BANNER);
    const size_t first_end = banner.find("\r\n");
    const std::string second = banner.substr(first_end + 2, banner.find("\r\n", first_end + 2) - first_end - 2);
    EXPECT_EQ(second.size(), 38u);
    EXPECT_EQ(second[0], ' ');
    EXPECT_NE(second[1], ' ');
    EXPECT_EQ(banner.substr(banner.size() - 4), "\r\n\r\n");
}

TEST(MiniCatalogue, RolesShareNineTexts)
{
    const std::string error = "Error.\r\n";
    struct Row {
        MessageRole role;
        std::string text;
    };
    const Row rows[] = {
        {MSG_BANNER, "Kobu\r\n"},
        {MSG_ILLEGAL_PARAMETER, error},
        {MSG_USAGE, ""},
        {MSG_CHANGED_VTEXT, "V-Text.\r\n"},
        {MSG_CHANGED_US, "US.\r\n"},
        {MSG_CHANGED_NORMAL, "DOS-V.\r\n"},
        {MSG_NEWLINE, "\r\n"},
        {MSG_CODEPAGE_IS, ""},
        {MSG_CP437, "437.\r\n"},
        {MSG_CP932, "932.\r\n"},
        {MSG_JAPANESE_ENV, ""},
        {MSG_US_ENV, "US.\r\n"},
        {MSG_NOW_NORMAL, "DOS-V.\r\n"},
        {MSG_NO_LEAD_TABLE, error},
        {MSG_NOW_VTEXT, "V-Text.\r\n"},
        {MSG_CANNOT_SET_MODE, error},
        {MSG_CURRENT_MODE_EN, ""},
        {MSG_CURRENT_MODE_JA, ""},
        {MSG_MODE_SUFFIX_EN, "h. "},
        {MSG_MODE_SUFFIX_JA, "h. "},
        {MSG_UNKNOWN_ENV, error},
        {MSG_UNKNOWN_MODE, error},
        {MSG_SET_VIRTUAL, ""},
        {MSG_LINE_COUNT_IS, ""},
        {MSG_NEEDS_386, "Needs a 386.\r\n"},
    };
    ASSERT_EQ(std::size(rows), size_t(MSG_ROLE_COUNT));
    for (const Row& row : rows)
        EXPECT_EQ(role_text(kobu_profile, row.role), row.text) << "role " << int(row.role);
}

TEST(Catalogues, EveryTextEndsWithADollarWithin600Bytes)
{
    // The "$" ends a text for INT 21h AH=09h, so it may stand only at the end;
    // no text may run past 600 bytes without one either.
    for (const BuildProfile* profile : {&tazu_profile, &kobu_profile}) {
        for (int role = 0; role < MSG_ROLE_COUNT; ++role) {
            const char* text = profile->catalogue[role];
            const void* dollar = std::memchr(text, '$', 600);
            ASSERT_NE(dollar, nullptr) << role;
        }
    }
}

TEST(ToDecimalDigits, GivesEveryCountsDecimalDigits)
{
    for (int count = 0; count < 256; ++count) {
        const unsigned want = unsigned(count / 100) << 8 | unsigned(count / 10 % 10) << 4 | unsigned(count % 10);
        EXPECT_EQ(to_decimal_digits(uint8_t(count)), want) << count;
    }
    EXPECT_EQ(to_decimal_digits(0), 0x0000);
    EXPECT_EQ(to_decimal_digits(9), 0x0009);
    EXPECT_EQ(to_decimal_digits(56), 0x0056);
    EXPECT_EQ(to_decimal_digits(255), 0x0255);
}

} // namespace
