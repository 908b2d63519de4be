/*
 * Reads a TrueType font through stb_truetype, then measures UTF-8 text and blends it into an
 * Image. A successful load() has to come first, since the other Font methods read the parsed info
 * it leaves behind. Measuring and drawing decode the text the same way and add the same advances
 * and kerning, so a measured width equals the distance the pen travels. The fitting routine relies
 * on this: it shrinks the size until the measurements suit the box, then draws at that size.
 */
#include "Font.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace ag {

// The lead byte tells how many continuation bytes follow, and each of those adds six bits. "Ç" is
// C3 87: C3 leaves 3, then (3 << 6) | 7 gives 199. Nothing is validated: a sequence cut off by the
// end of the string yields the bits read so far, and a stray continuation byte becomes a code
// point of its own.
std::vector<int> decodeUtf8(const std::string& s) {
    std::vector<int> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int cp = c, extra = 0;
        if (c >= 0xf0) cp = c & 0x07, extra = 3;
        else if (c >= 0xe0) cp = c & 0x0f, extra = 2;
        else if (c >= 0xc0) cp = c & 0x1f, extra = 1;
        ++i;
        for (int k = 0; k < extra && i < s.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3f);
        out.push_back(cp);
    }
    return out;
}

static const stbtt_fontinfo* fi(const std::vector<unsigned char>& v) {
    return reinterpret_cast<const stbtt_fontinfo*>(v.data());
}

bool Font::load(const std::string& path, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot open font " + path + " (install fonts-dejavu-core)";
        return false;
    }
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data_.insert(data_.end(), buf, buf + n);
    std::fclose(f);
    // The whole file is read before this point because the parsed info keeps a pointer into data_;
    // growing that vector afterwards could move the bytes away from under it.
    info_.resize(sizeof(stbtt_fontinfo));
    if (!stbtt_InitFont(reinterpret_cast<stbtt_fontinfo*>(info_.data()), data_.data(), 0)) {
        error = "cannot read font " + path;
        return false;
    }
    return true;
}

float Font::ascent(float px) const {
    int a, d, g;
    stbtt_GetFontVMetrics(fi(info_), &a, &d, &g);
    // Metrics come in font units. The scale makes ascent to descent span px, so capitals are
    // shorter than px.
    return a * stbtt_ScaleForPixelHeight(fi(info_), px);
}

float Font::capHeight(float px) const {
    int x0, y0, x1, y1;
    stbtt_GetCodepointBox(fi(info_), 'H', &x0, &y0, &x1, &y1);
    return y1 * stbtt_ScaleForPixelHeight(fi(info_), px);
}

void Font::inkExtent(const std::string& text, float px, float& up, float& down) const {
    const float scale = stbtt_ScaleForPixelHeight(fi(info_), px);
    int top = 0, bottom = 0;
    for (int cp : decodeUtf8(text)) {
        int x0, y0, x1, y1;
        // Glyphs without an outline, such as the space, have no box. Since y points up in font
        // units and both extremes start at 0, up and down are never negative, and empty text gives
        // 0 for both.
        if (!stbtt_GetCodepointBox(fi(info_), cp, &x0, &y0, &x1, &y1)) continue;
        top = std::max(top, y1);
        bottom = std::min(bottom, y0);
    }
    up = top * scale;
    down = -bottom * scale;
}

float Font::width(const std::string& text, float px) const {
    const float scale = stbtt_ScaleForPixelHeight(fi(info_), px);
    const std::vector<int> cps = decodeUtf8(text);
    float x = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
        int adv, lsb;
        stbtt_GetCodepointHMetrics(fi(info_), cps[i], &adv, &lsb);
        x += adv * scale;
        if (i + 1 < cps.size()) x += scale * stbtt_GetCodepointKernAdvance(fi(info_), cps[i], cps[i + 1]);
    }
    return x;
}

void Font::draw(Image& img, const std::string& text, float x, float baseline, float px, Rgba c) const {
    const stbtt_fontinfo* f = fi(info_);
    const float scale = stbtt_ScaleForPixelHeight(f, px);
    const std::vector<int> cps = decodeUtf8(text);
    for (size_t i = 0; i < cps.size(); ++i) {
        // The fraction goes to the rasteriser and the whole part into bx and by: x = 10.75 renders
        // with a shift of 0.75 from pixel 10. Using floor keeps the fraction within 0 to 1 for
        // negative positions too.
        const float sx = x - std::floor(x), sy = baseline - std::floor(baseline);
        int gw = 0, gh = 0, ox = 0, oy = 0;
        unsigned char* bmp = stbtt_GetCodepointBitmapSubpixel(f, scale, scale, sx, sy, cps[i], &gw, &gh, &ox, &oy);
        const int bx = static_cast<int>(std::floor(x)) + ox, by = static_cast<int>(std::floor(baseline)) + oy;
        for (int yy = 0; yy < gh; ++yy)
            for (int xx = 0; xx < gw; ++xx) {
                const unsigned char v = bmp[yy * gw + xx];
                if (v) img.blend(bx + xx, by + yy, c, v / 255.0f);
            }
        stbtt_FreeBitmap(bmp, nullptr);
        int adv, lsb;
        stbtt_GetCodepointHMetrics(f, cps[i], &adv, &lsb);
        x += adv * scale;
        if (i + 1 < cps.size()) x += scale * stbtt_GetCodepointKernAdvance(f, cps[i], cps[i + 1]);
    }
}

float Font::drawFit(Image& img, const std::string& text, float x0, float y0, float x1, float y1, float maxPx, Rgba c,
                    float outline, Rgba outlineColor) const {
    // Size by the capital height so accents above (Ç, É, Õ) still fit inside the box.
    float px = maxPx;
    // The outline takes its thickness from both sides of the box. Size then drops one pixel at a
    // time but stops at about 6, so very long text can still overflow.
    const float boxW = x1 - x0 - 2 * outline, boxH = y1 - y0 - 2 * outline;
    while (px > 6 && (width(text, px) > boxW || capHeight(px) * 1.45f > boxH)) px -= 1;
    const float tw = width(text, px), ch = capHeight(px);
    const float tx = x0 + (x1 - x0 - tw) / 2;
    // Centre the capitals, nudged down a little to leave room for accents.
    const float base = y0 + (y1 - y0 + ch) / 2 + ch * 0.08f;
    if (outline > 0) {
        // The outline is 16 copies of the text set 22.5 degrees apart on a circle, drawn first so
        // that the final fill covers their inner part.
        const int steps = 16;
        for (int i = 0; i < steps; ++i) {
            const float a = 6.2831853f * i / steps;
            draw(img, text, tx + outline * std::cos(a), base + outline * std::sin(a), px, outlineColor);
        }
    }
    draw(img, text, tx, base, px, c);
    return px;
}

}  // namespace ag
