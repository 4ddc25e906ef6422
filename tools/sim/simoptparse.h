#pragma once

#include <string>
#include <utility>
#include <vector>

namespace dkssim {

// "a=1,b=x,c" -> {{a,1},{b,x},{c,""}}
std::vector<std::pair<std::string, std::string>> SplitKeyValues(const std::string& text);
// Decimal or 0x-hex integer within [low, high].
bool ParseNumber(const std::string& text, long low, long high, long& out);

}  // namespace dkssim
