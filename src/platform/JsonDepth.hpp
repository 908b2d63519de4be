// How deep the brackets of a JSON text go, outside its strings: checked before the JSON
// library sees a text from outside, whose memory, stack and time grow with the depth.
#pragma once

#include <algorithm>
#include <string_view>

namespace ot {

inline int jsonNesting(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') inString = true;
        else if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
        else if (c == ']' || c == '}') --depth;
    }
    return deepest;
}

}  // namespace ot
