/*
 * Small parsers for option values: SplitKeyValues breaks "a=1,b=x" lists into pairs, and
 * ParseNumber reads a range-checked integer.
 */
#include "sim/simoptparse.h"

#include <cerrno>
#include <cstdlib>

namespace dkssim {

std::vector<std::pair<std::string, std::string>> SplitKeyValues(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> out;
    size_t pos = 0;
    // Empty items, as in "a,,b" or after a trailing comma, are skipped, and an empty text gives no
    // pairs. An item splits at its first '='.
    while (pos <= text.size()) {
        size_t comma = text.find(',', pos);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string item = text.substr(pos, comma - pos);
        if (!item.empty()) {
            const size_t eq = item.find('=');
            if (eq == std::string::npos)
                out.emplace_back(item, std::string());
            else
                out.emplace_back(item.substr(0, eq), item.substr(eq + 1));
        }
        pos = comma + 1;
    }
    return out;
}

bool ParseNumber(const std::string& text, long low, long high, long& out)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    // Hex needs at least one digit after 0x; "0x" alone, or a sign before it, is parsed as decimal
    // and fails.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const long v = std::strtol(text.c_str(), &end, hex ? 16 : 10);
    // Rejects overflow (errno set), trailing characters such as "5 " and values outside [low,
    // high]. strtol still allows leading whitespace and a plus sign.
    if (errno || !end || *end || v < low || v > high)
        return false;
    out = v;
    return true;
}

}  // namespace dkssim
