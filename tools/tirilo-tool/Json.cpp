/*
 * Turns text and doubles into JSON tokens that callers splice into larger output; neither function
 * keeps state.
 */
#include "Json.h"

#include <cstdio>
#include <sstream>

namespace tirilo {

std::string JsonString(const std::string& utf8)
{
    std::string out = "\"";
    // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative and fall under the
    // control character test.
    for (unsigned char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string JsonNumber(double value)
{
    std::ostringstream s;
    // Seventeen significant digits bring back the same double when read.
    s.precision(17);
    s << value;
    return s.str();
}

} // namespace tirilo
