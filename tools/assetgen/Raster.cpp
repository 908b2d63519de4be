/*
 * Paints antialiased shapes into an RGBA byte buffer stored row by row, four bytes to a pixel. The
 * shape methods each pass a box and an inside test to shape(), which takes 16 samples in a pixel
 * and hands the share that hit to blend() as coverage. Lines go through polygon() and bands
 * through rect(), so they follow the same path. set() replaces a pixel outright, while blend()
 * mixes with what is there, so the order of drawing decides what ends up on top.
 */
#include "Raster.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace ag {

Image::Image(int w_, int h_, Rgba fill_) : w(w_), h(h_), px(static_cast<size_t>(w_) * h_ * 4) { fill(fill_); }

// Unlike set() and blend(), this has no bounds check, so the caller must keep x and y inside the
// picture.
Rgba Image::get(int x, int y) const {
    const std::uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Image::set(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    std::uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
}

void Image::blend(int x, int y, Rgba c, float coverage) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    std::uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
    const float sa = c.a / 255.0f * coverage, da = p[3] / 255.0f;
    // Alpha is straight, not premultiplied, so mix() divides by the result's alpha. Half coverage
    // of an opaque colour over an empty pixel keeps the full colour and stores alpha 128.
    const float oa = sa + da * (1 - sa);
    if (oa <= 0) return;
    auto mix = [&](std::uint8_t s, std::uint8_t d) {
        return static_cast<std::uint8_t>(std::lround((s * sa + d * da * (1 - sa)) / oa));
    };
    p[0] = mix(c.r, p[0]), p[1] = mix(c.g, p[1]), p[2] = mix(c.b, p[2]);
    p[3] = static_cast<std::uint8_t>(std::lround(oa * 255));
}

void Image::fill(Rgba c) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) set(x, y, c);
}

void Image::rect(float x0, float y0, float x1, float y1, Rgba c) {
    shape(x0, y0, x1, y1, c, [&](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; });
}

void Image::roundRect(float x0, float y0, float x1, float y1, float r, Rgba c) {
    shape(x0, y0, x1, y1, c, [&](float x, float y) {
        if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
        // min(max()) rather than std::clamp: a box lower than twice its radius has its bounds
        // crossed, where std::clamp is undefined (and two libraries answer differently).
        const float cx = std::min(std::max(x, x0 + r), x1 - r), cy = std::min(std::max(y, y0 + r), y1 - r);
        // The sample is measured from the nearest point of the box shrunk by r. With x0 = y0 = 0
        // and r = 8, sample (1, 1) is compared with (8, 8): 98 > 64, so it is outside.
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    });
}

void Image::circle(float cx, float cy, float r, Rgba c) {
    shape(cx - r, cy - r, cx + r, cy + r, c,
          [&](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; });
}

void Image::ring(float cx, float cy, float r0, float r1, Rgba c) {
    shape(cx - r1, cy - r1, cx + r1, cy + r1, c, [&](float x, float y) {
        const float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d <= r1 * r1 && d >= r0 * r0;
    });
}

void Image::polygon(const std::vector<Pt>& pts, Rgba c) {
    if (pts.size() < 3) return;
    float x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
    for (const Pt& p : pts)
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    shape(x0, y0, x1, y1, c, [&](float x, float y) {
        bool in = false;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const Pt& a = pts[i];
            const Pt& b = pts[j];
            // Even-odd rule: each edge crossed to the right of the sample flips the answer. The
            // unequal comparisons skip horizontal edges, so the division never meets zero.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
        }
        return in;
    });
}

void Image::line(float x0, float y0, float x1, float y1, float width, Rgba c) {
    const float dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
    if (len <= 0) return;
    const float nx = -dy / len * width * 0.5f, ny = dx / len * width * 0.5f;
    polygon({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, c);
}

void Image::bands(float y0, float y1, Rgba top, Rgba bottom, int count) {
    for (int i = 0; i < count; ++i) {
        // The first band gets exactly top and the last exactly bottom; a single band takes top,
        // avoiding 0 / 0.
        const float t = count > 1 ? static_cast<float>(i) / (count - 1) : 0;
        auto lerp = [&](std::uint8_t a, std::uint8_t b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
        // Whole-pixel band edges, so neighbouring bands meet without a seam.
        rect(0, std::round(y0 + (y1 - y0) * i / count), static_cast<float>(w),
             std::round(y0 + (y1 - y0) * (i + 1) / count),
             rgb(lerp(top.r, bottom.r), lerp(top.g, bottom.g), lerp(top.b, bottom.b), lerp(top.a, bottom.a)));
    }
}

void Image::blit(const Image& src, int dx, int dy) {
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x) {
            const Rgba c = src.get(x, y);
            if (c.a) blend(dx + x, dy + y, c);
        }
}

Image Image::scaled(int nw, int nh) const {
    Image out(nw, nh);
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x) {
            // Shrinking 10 columns to 4 reads 0-1, 2-4, 5-6 and 7-9. When enlarging, max() keeps
            // at least one source column.
            const int sx0 = x * w / nw, sx1 = std::max(sx0 + 1, (x + 1) * w / nw);
            const int sy0 = y * h / nh, sy1 = std::max(sy0 + 1, (y + 1) * h / nh);
            double acc[4] = {0, 0, 0, 0};
            int n = 0;
            for (int sy = sy0; sy < sy1; ++sy)
                for (int sx = sx0; sx < sx1; ++sx) {
                    const Rgba c = get(sx, sy);
                    const double a = c.a / 255.0;
                    // Colours are weighted by alpha, so clear pixels don't darken edges: opaque
                    // 200 averaged with a clear pixel stays 200 at alpha 128.
                    acc[0] += c.r * a, acc[1] += c.g * a, acc[2] += c.b * a, acc[3] += a;
                    ++n;
                }
            if (acc[3] > 0)
                out.set(x, y,
                        rgb(static_cast<int>(acc[0] / acc[3]), static_cast<int>(acc[1] / acc[3]),
                            static_cast<int>(acc[2] / acc[3]), static_cast<int>(acc[3] / n * 255 + 0.5)));
        }
    return out;
}

}  // namespace ag
