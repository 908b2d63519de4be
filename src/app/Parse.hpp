// Whole numbers from the command line and from input scripts: all of the text or nothing.
#pragma once

#include <string>

namespace ot {

inline bool parseLong(const std::string& s, long& out) {
    try {
        size_t n = 0;
        out = std::stol(s, &n);
        return n == s.size();
    } catch (...) {
        return false;
    }
}

}  // namespace ot
