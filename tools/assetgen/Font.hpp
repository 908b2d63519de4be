// Text drawn with a real TrueType font (DejaVu Sans Bold).
#pragma once

#include "Raster.hpp"

#include <string>
#include <vector>

namespace ag {

class Font {
public:
    bool load(const std::string& path, std::string& error);
    // Width in pixels of UTF-8 text at the given pixel height (cap-to-descender size).
    float width(const std::string& text, float px) const;
    // Draws text with its baseline at y, starting at x.
    void draw(Image& img, const std::string& text, float x, float baseline, float px, Rgba c) const;
    // Largest size that fits text inside the box, then draws it centred there.
    float drawFit(Image& img, const std::string& text, float x0, float y0, float x1, float y1, float maxPx, Rgba c,
                  float outline = 0, Rgba outlineColor = {}) const;
    float ascent(float px) const;
    float capHeight(float px) const;
    // How far the drawn text reaches above its baseline (up) and below it (down), in pixels.
    void inkExtent(const std::string& text, float px, float& up, float& down) const;

private:
    std::vector<unsigned char> data_;
    std::vector<unsigned char> info_;  // stbtt_fontinfo, kept opaque here
};

std::vector<int> decodeUtf8(const std::string& s);

}  // namespace ag
