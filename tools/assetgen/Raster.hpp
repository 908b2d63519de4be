// Small RGBA raster with the shapes our pictures are made of. Edges get 4x4 coverage
// sampling: crisp at phone size, no blur.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ag {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};
inline Rgba rgb(int r, int g, int b, int a = 255) {
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b),
            static_cast<std::uint8_t>(a)};
}
inline Rgba grey(int v, int a = 255) { return rgb(v, v, v, a); }

struct Pt {
    float x, y;
};

class Image {
public:
    Image() = default;
    Image(int w, int h, Rgba fill = {0, 0, 0, 0});
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;
    float textCap = 0;  // capital height of the smallest words drawn in it, pixels (0: none)

    Rgba get(int x, int y) const;
    void set(int x, int y, Rgba c);
    // Source-over blend of c with coverage 0..1.
    void blend(int x, int y, Rgba c, float coverage = 1.0f);
    void fill(Rgba c);
    void rect(float x0, float y0, float x1, float y1, Rgba c);
    void roundRect(float x0, float y0, float x1, float y1, float radius, Rgba c);
    void circle(float cx, float cy, float r, Rgba c);
    void ring(float cx, float cy, float r0, float r1, Rgba c);
    void polygon(const std::vector<Pt>& pts, Rgba c);
    void line(float x0, float y0, float x1, float y1, float width, Rgba c);
    // Vertical gradient in a few flat bands (retro look, no smooth blur).
    void bands(float y0, float y1, Rgba top, Rgba bottom, int count);
    void blit(const Image& src, int dx, int dy);
    Image scaled(int nw, int nh) const;  // box filter (for thumbnails)
    bool savePng(const std::string& path) const;

    // Coverage-sampled fill of any inside-test over a bounding box.
    template <class F> void shape(float x0, float y0, float x1, float y1, Rgba c, F inside) {
        const int ix0 = x0 < 0 ? 0 : static_cast<int>(x0), iy0 = y0 < 0 ? 0 : static_cast<int>(y0);
        const int ix1 = x1 + 1 > w ? w : static_cast<int>(x1 + 1), iy1 = y1 + 1 > h ? h : static_cast<int>(y1 + 1);
        for (int y = iy0; y < iy1; ++y)
            for (int x = ix0; x < ix1; ++x) {
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        if (inside(x + (sx + 0.5f) * 0.25f, y + (sy + 0.5f) * 0.25f)) ++hits;
                if (hits) blend(x, y, c, hits / 16.0f);
            }
    }
};

}  // namespace ag
