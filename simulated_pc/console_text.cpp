/*
 * Converts between CP932 and UTF-8 with iconv, replacing what does not convert by "?" so that one
 * bad byte does not lose the rest.
 */
#include "simulated_pc/console_text.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace sim {

namespace {

std::string convert(std::string_view bytes, const char* to, const char* from)
{
    iconv_t converter = iconv_open(to, from);
    if (converter == iconv_t(-1))
        throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    std::string result;
    char* in = const_cast<char*>(bytes.data());
    size_t in_left = bytes.size();
    while (in_left > 0) {
        char buffer[256];
        char* out = buffer;
        size_t out_left = sizeof buffer;
        const size_t done = iconv(converter, &in, &in_left, &out, &out_left);
        result.append(buffer, size_t(out - buffer));
        // E2BIG only says that the 256-byte buffer is full. Its content is already appended and
        // iconv has moved `in` forward, so the next round continues there with an empty buffer.
        if (done == size_t(-1) && errno != E2BIG) {
            // An invalid or cut-off sequence: show one "?" and go on behind it.
            result += '?';
            ++in;
            --in_left;
        }
    }
    iconv_close(converter);
    return result;
}

} // namespace

std::string cp932_to_utf8(std::string_view bytes)
{
    return convert(bytes, "UTF-8", "CP932");
}

std::string utf8_to_cp932(std::string_view text)
{
    return convert(text, "CP932", "UTF-8");
}

} // namespace sim
