#include "tests/support/expected_text.h"

#include "simulated_pc/console_text.h"
#include "simulated_pc/host_text.h"

#include <cstdio>

namespace expected {

std::string sj(std::string_view utf8)
{
    return sim::utf8_to_cp932(utf8);
}

const std::string banner = "Tazu.exe <multimode Mivo (VORNa Zelvana)>\r\n"
                           " US and Japanese console, video modes.\r\n"
                           "\r\n";

const std::string usage = "usage1->Tazu\r\n"
                          "no parameter: display environment\r\n"
                          "usage2->Tazu [US/JP/VT/M/L/C]\r\n"
                          "          US: change to US\r\n"
                          "          JP: change to DOS/V\r\n"
                          "          VT: change to V-Text\r\n"
                          "           M: display videomode.\r\n"
                          "           L: display line count.\r\n"
                          "           C: display codepage.\r\n"
                          "usage3->Tazu xxx [yy]\r\n"
                          "     xxx [yy]: set actual(real)  video mode to xxxh (x=0-F)\r\n"
                          "               set virtual(fake) video mode to  yyh (y=0-F)\r\n";

const std::string illegal_parameter = "illegal parameter\r\n" + usage;
const std::string no_lead_table = "Not get DBCS verctor address.\r\n";
const std::string changed_normal = sj("DOS-V(Normal)、日本語環境に切り替えました。\r\n");
const std::string changed_vtext = sj("DOS/V(V-Text)、日本語環境に切り替えました。\r\n");
const std::string changed_us = "Changed to the US environment.\r\n";
const std::string us_environment = "This is the US environment.\r\n";
const std::string japanese_environment = sj("日本語環境です。\r\n");
const std::string now_normal = sj("現在 DOS/V(Normal)、");
const std::string now_vtext = sj("現在 DOS/V(V-Text)、");
const std::string unknown_environment = "This is unkown environment.\r\n";
const std::string unknown_mode = "This is unkown video mode. ";
const std::string cannot_set_mode = "Cannot set video mode.\r\n";
const std::string set_virtual = "Set virtual video mode,\r\n";

std::string mode_line_en(uint8_t mode)
{
    return "Current video mode is " + sim::hex(mode, 2) + "h. \r\n";
}

std::string mode_line_ja(uint8_t mode)
{
    return sj("現在のビデオモードは ") + sim::hex(mode, 2) + sj("h です。") + "\r\n";
}

std::string code_page_report(uint16_t named)
{
    return "codepage is " + std::to_string(named) + ".\r\n";
}

std::string line_count_report(const char* two_digits)
{
    return std::string("Line count is ") + two_digits + "\r\n";
}

const std::string kobu_banner = "Kobu\r\n";

std::string kobu_line(std::string_view text)
{
    return std::string(text) + "\r\n";
}

std::string kobu_mode_line(uint8_t mode)
{
    return sim::hex(mode, 2) + "h. \r\n";
}

} // namespace expected
