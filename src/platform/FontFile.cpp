#include "FontFile.hpp"

#include <stb/stb_truetype.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace ot {

namespace {

std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
std::uint16_t be16(const unsigned char* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

struct Table {
    std::uint32_t offset = 0, length = 0;
    bool found = false;
};

}  // namespace

bool checkTrueType(const std::vector<unsigned char>& data, std::string& why) {
    const size_t size = data.size();
    const unsigned char* d = data.data();
    if (size < 12) {
        why = "too short for a font";
        return false;
    }
    const std::uint32_t tag = be32(d);
    if (tag != 0x00010000u && std::memcmp(d, "true", 4) != 0) {
        why = "not a TrueType font";
        return false;
    }
    const unsigned numTables = be16(d + 4);
    if (numTables == 0 || 12 + size_t(numTables) * 16 > size) {
        why = "its table directory is cut off";
        return false;
    }
    const char* names[] = {"cmap", "glyf", "loca", "head", "hhea", "hmtx", "maxp"};
    Table t[7];
    for (unsigned i = 0; i < numTables; ++i) {
        const unsigned char* rec = d + 12 + i * 16;
        const std::uint32_t off = be32(rec + 8), len = be32(rec + 12);
        if (off > size || len > size - off) {
            why = "a table lies past the end of the file";
            return false;
        }
        for (int k = 0; k < 7; ++k)
            if (std::memcmp(rec, names[k], 4) == 0) t[k] = {off, len, true};
    }
    for (int k = 0; k < 7; ++k)
        if (!t[k].found) {
            why = std::string("no ") + names[k] + " table";
            return false;
        }
    const Table &glyf = t[1], &loca = t[2], &head = t[3], &maxp = t[6];
    if (head.length < 54 || maxp.length < 6) {
        why = "its head or maxp table is cut off";
        return false;
    }
    const unsigned glyphs = be16(d + maxp.offset + 4);
    const bool longOffsets = be16(d + head.offset + 50) != 0;
    const size_t entry = longOffsets ? 4 : 2;
    if (glyphs == 0 || loca.length < (size_t(glyphs) + 1) * entry) {
        why = "its glyph index (loca) is cut off";
        return false;
    }
    std::uint32_t prev = 0;
    for (unsigned g = 0; g <= glyphs; ++g) {
        const unsigned char* p = d + loca.offset + g * entry;
        const std::uint32_t at = longOffsets ? be32(p) : std::uint32_t(be16(p)) * 2;
        if (at < prev || at > glyf.length) {
            why = "a glyph outline lies outside the glyph table";
            return false;
        }
        prev = at;
    }
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, d, 0)) {
        why = "its character map is unreadable";
        return false;
    }
    for (const char* c = "AZaz09"; *c; ++c)
        if (stbtt_FindGlyphIndex(&info, *c) == 0) {
            why = std::string("it has no glyph for '") + *c + "'";
            return false;
        }
    return true;
}

bool loadFontFile(const std::string& path, std::vector<unsigned char>& data, std::string& error) {
    data.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot open the GUI font " + path;
        return false;
    }
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    std::string why;
    if (!checkTrueType(data, why)) {
        error = "the GUI font " + path + " is broken (" + why + ")";
        data.clear();
        return false;
    }
    return true;
}

}  // namespace ot
