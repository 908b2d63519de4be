// Fuzzes the GUI font's checks: whatever they let through must rasterise every Latin-1
// glyph the way the GUI's atlas does (pack, then render), with no crash or assertion.
// Seeds: the game's own font subset (build-fuzz/data/fonts).
#include "platform/FontFile.hpp"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::vector<unsigned char> ttf(data, data + size);
    std::string why;
    if (!ot::checkTrueType(ttf, why)) return 0;
    std::vector<unsigned char> atlas(1024 * 1024);
    std::vector<stbtt_packedchar> glyphs(0x100 - 0x20);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, atlas.data(), 1024, 1024, 0, 1, nullptr)) return 0;
    stbtt_PackSetOversampling(&pc, 1, 1);
    for (float px : {16.0f, 32.0f})
        stbtt_PackFontRange(&pc, ttf.data(), 0, px, 0x20, static_cast<int>(glyphs.size()), glyphs.data());
    stbtt_PackEnd(&pc);
    return 0;
}
