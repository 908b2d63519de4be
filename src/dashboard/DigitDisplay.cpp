/*
 * Turns whole numbers into decimal text, and that text into digit pictures on nodes. writeNumber
 * chains formatInt and writeText through a stack buffer, while writeSpeed takes text its caller
 * has already formatted and then fills the empty places.
 */
#include "dashboard/DigitDisplay.hpp"

#include "platform/Math.hpp"

#include "platform/Node.hpp"
#include "platform/SceneObject.hpp"

namespace digits {

int formatInt(int v, char* buf) {
    // Work in unsigned so the most negative int has a magnitude too.
    unsigned mag = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
    char rev[kIntText];
    int n = 0;
    // The body runs once even for 0, which gives "0" rather than an empty text. Digits come out
    // units first, so 120 waits in rev as 0, 2, 1 until the copy below reverses it.
    do {
        rev[n++] = static_cast<char>('0' + mag % 10);
        mag /= 10;
    } while (mag != 0);
    int len = 0;
    if (v < 0) buf[len++] = '-';
    while (n > 0) buf[len++] = rev[--n];
    buf[len] = '\0';
    return len;
}

int writeText(std::string_view text, const std::vector<ot::Node*>& nodes, const std::vector<ot::Texture*>& textures) {
    const std::size_t n = text.size();
    int digit = 0;
    for (std::size_t i = 0; i < n; ++i) {
        digit = digitOf(text[i]);
        const std::size_t slot = n - 1 - i;
        if (slot < nodes.size() && static_cast<std::size_t>(digit) < textures.size())
            setTexture(nodes[slot], textures[static_cast<std::size_t>(digit)]);
    }
    return digit;
}

int writeNumber(int v, const std::vector<ot::Node*>& nodes, const std::vector<ot::Texture*>& textures) {
    char buf[kIntText];
    const int len = formatInt(v, buf);
    return writeText(std::string_view(buf, static_cast<std::size_t>(len)), nodes, textures);
}

int shownSpeed(float velo, bool kmh) {
    const float x = (velo * 100.0f) * (kmh ? 4.445f : 2.76f);
    return ot::roundToInt(x);
}

int writeSpeed(int shown, std::string_view text, const std::vector<ot::Node*>& nodes,
               const std::vector<ot::Texture*>& textures) {
    const int last = writeText(text, nodes, textures);
    ot::Texture* zero = textures.empty() ? nullptr : textures[0];
    // A speed of 7 writes only node 0, so nodes 1 and 2 get zeros here; otherwise they would keep
    // the digits of an earlier, longer speed.
    if (shown < 100) {
        if (nodes.size() > 2) setTexture(nodes[2], zero);
        if (shown < 10 && nodes.size() > 1) setTexture(nodes[1], zero);
    }
    return last;
}

}  // namespace digits
