// What the programs print, written out for the tests as users see it on
// screen. The Japanese texts are UTF-8 here and go through iconv to
// Shift-JIS, so the catalogue's bytes are checked against an independent
// conversion.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace expected {

// UTF-8 text to the Shift-JIS bytes DOS/V prints.
std::string sj(std::string_view utf8);

// Tazu's texts, line ends included.
extern const std::string banner;           // three lines, the last one empty
extern const std::string usage;            // the twelve usage lines
extern const std::string illegal_parameter; // "illegal parameter" and the usage
extern const std::string no_lead_table;
extern const std::string changed_normal;
extern const std::string changed_vtext;
extern const std::string changed_us;
extern const std::string us_environment;
extern const std::string japanese_environment;
extern const std::string now_normal;
extern const std::string now_vtext;
extern const std::string unknown_environment;
extern const std::string unknown_mode;
extern const std::string cannot_set_mode;
extern const std::string set_virtual;

// "Current video mode is 03h. " and CR LF.
std::string mode_line_en(uint8_t mode);
// "現在のビデオモードは 03h です。" and CR LF.
std::string mode_line_ja(uint8_t mode);
// "codepage is 437." and CR LF, after the banner.
std::string code_page_report(uint16_t named);
// "Line count is 25" and CR LF.
std::string line_count_report(const char* two_digits);

// Kobu's texts.
extern const std::string kobu_banner; // "Kobu" CR LF
std::string kobu_line(std::string_view text); // text CR LF
std::string kobu_mode_line(uint8_t mode);      // "03h. " CR LF

} // namespace expected
