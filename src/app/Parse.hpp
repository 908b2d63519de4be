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

// The same for values past 32 bits (a seed is a whole unsigned 32-bit number, and a long
// has 32 bits in the browser's build).
inline bool parseLongLong(const std::string& s, long long& out) {
    try {
        size_t n = 0;
        out = std::stoll(s, &n);
        return n == s.size();
    } catch (...) {
        return false;
    }
}

}  // namespace ot
