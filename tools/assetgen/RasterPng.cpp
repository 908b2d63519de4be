// Writing a picture as PNG: the generator only (the web build draws pictures, never saves them).
#include "Raster.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// zlib at its best level (stb's own deflate is quick but loose: a third larger).
static unsigned char* agDeflate(unsigned char* data, int len, int* outLen, int) {
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return nullptr;
    const uLong cap = deflateBound(&z, static_cast<uLong>(len));
    auto* out = static_cast<unsigned char*>(std::malloc(cap));
    z.next_in = data;
    z.avail_in = static_cast<uInt>(len);
    z.next_out = out;
    z.avail_out = static_cast<uInt>(cap);
    const int rc = deflate(&z, Z_FINISH);
    *outLen = static_cast<int>(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) {
        std::free(out);
        return nullptr;
    }
    return out;
}

namespace ag {

namespace {

void putBe32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<unsigned char>(v >> s));
}

void chunk(std::vector<unsigned char>& out, const char* kind, const std::vector<unsigned char>& body) {
    putBe32(out, static_cast<std::uint32_t>(body.size()));
    const size_t at = out.size();
    out.insert(out.end(), kind, kind + 4);
    out.insert(out.end(), body.begin(), body.end());
    putBe32(out, static_cast<std::uint32_t>(crc32(0, out.data() + at, static_cast<uInt>(out.size() - at))));
}

}  // namespace

bool Image::savePng(const std::string& path) const {
    // Stored as compactly as the picture allows, losslessly: a palette where it has at most
    // 256 colours (most word pictures and symbols), else without alpha when opaque and as
    // grey when every pixel is grey. Rows are left unfiltered: for these flat-coloured
    // pictures that deflates smaller than any per-row filter, and the web build's brotli
    // finds more in it.
    bool opaque = true, grey = true;
    std::vector<std::uint32_t> palette;
    bool fits = true;
    std::vector<std::uint32_t> seen;
    for (size_t i = 0; i < px.size(); i += 4) {
        opaque = opaque && px[i + 3] == 255;
        grey = grey && px[i] == px[i + 1] && px[i] == px[i + 2];
    }
    {
        // Colours in first-seen order; give up past 256.
        std::vector<std::uint32_t> sorted;
        for (size_t i = 0; i < px.size() && fits; i += 4) {
            const std::uint32_t c = static_cast<std::uint32_t>(px[i]) << 24 | static_cast<std::uint32_t>(px[i + 1]) << 16 |
                                    static_cast<std::uint32_t>(px[i + 2]) << 8 | px[i + 3];
            auto it = std::lower_bound(sorted.begin(), sorted.end(), c);
            if (it != sorted.end() && *it == c) continue;
            sorted.insert(it, c);
            fits = sorted.size() <= 256;
        }
        if (fits) palette = sorted;
    }
    const int comp = (grey ? 1 : 3) + (opaque ? 0 : 1);
    // A palette saves bytes only where a pixel would take more than one.
    const bool indexed = fits && comp > 1;
    const int bpp = indexed ? 1 : comp;
    std::vector<unsigned char> rows;
    rows.reserve(static_cast<size_t>(h) * (static_cast<size_t>(w) * bpp + 1));
    for (int y = 0; y < h; ++y) {
        rows.push_back(0);  // no filter
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            if (indexed) {
                const std::uint32_t c = static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
                                        static_cast<std::uint32_t>(p[2]) << 8 | p[3];
                rows.push_back(static_cast<unsigned char>(std::lower_bound(palette.begin(), palette.end(), c) - palette.begin()));
                continue;
            }
            if (grey) rows.push_back(p[0]);
            else rows.insert(rows.end(), {p[0], p[1], p[2]});
            if (!opaque) rows.push_back(p[3]);
        }
    }
    int packedLen = 0;
    unsigned char* packed = agDeflate(rows.data(), static_cast<int>(rows.size()), &packedLen, 9);
    if (!packed) return false;
    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<unsigned char> head;
    putBe32(head, static_cast<std::uint32_t>(w));
    putBe32(head, static_cast<std::uint32_t>(h));
    const unsigned char type = indexed ? 3 : grey ? (opaque ? 0 : 4) : (opaque ? 2 : 6);
    head.insert(head.end(), {8, type, 0, 0, 0});
    chunk(out, "IHDR", head);
    if (indexed) {
        std::vector<unsigned char> plte, trns;
        for (std::uint32_t c : palette) {
            plte.insert(plte.end(), {static_cast<unsigned char>(c >> 24), static_cast<unsigned char>(c >> 16),
                                     static_cast<unsigned char>(c >> 8)});
            trns.push_back(static_cast<unsigned char>(c));
        }
        // The alpha of the colours up to the last one that is not opaque.
        while (!trns.empty() && trns.back() == 255) trns.pop_back();
        chunk(out, "PLTE", plte);
        if (!trns.empty()) chunk(out, "tRNS", trns);
    }
    chunk(out, "IDAT", std::vector<unsigned char>(packed, packed + packedLen));
    std::free(packed);
    chunk(out, "IEND", {});
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool wrote = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && wrote;
}
}  // namespace ag
