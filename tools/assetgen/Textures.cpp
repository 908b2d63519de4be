// Every picture of the game: digits, signs, words, buttons, backgrounds and scenery.
#include "Gen.hpp"
#include "Words.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

namespace ag {

namespace {

constexpr float kPi = 3.14159265f;

Texture& add(std::vector<Texture>& out, const std::string& name, Image img) {
    out.push_back({name, std::move(img)});
    return out.back();
}

// ---------------------------------------------------------------- digits

struct DigitScheme {
    Rgba back, frame, ink, shadow;
};

Image digitTile(const Font& font, const std::string& glyph, const DigitScheme& s, bool drum) {
    Image img(64, 96, s.back);
    if (drum) {
        // Counter wheel: darker bands at top and bottom give the drum its roundness.
        const Rgba edge = rgb(s.back.r * 3 / 5, s.back.g * 3 / 5, s.back.b * 3 / 5);
        const Rgba mid = rgb(s.back.r * 4 / 5, s.back.g * 4 / 5, s.back.b * 4 / 5);
        img.rect(0, 0, 64, 8, edge);
        img.rect(0, 8, 64, 16, mid);
        img.rect(0, 80, 64, 88, mid);
        img.rect(0, 88, 64, 96, edge);
        img.rect(0, 0, 3, 96, s.frame);
        img.rect(61, 0, 64, 96, s.frame);
    } else {
        img.rect(0, 0, 64, 4, s.frame);
        img.rect(0, 92, 64, 96, s.frame);
        img.rect(0, 0, 4, 96, s.frame);
        img.rect(60, 0, 64, 96, s.frame);
    }
    font.drawFit(img, glyph, 4, 12, 64, 90, 88, s.shadow);
    font.drawFit(img, glyph, 2, 10, 62, 88, 88, s.ink);
    return img;
}

void digitSet(const Font& font, std::vector<Texture>& out, const std::string& prefix, const DigitScheme& s, bool drum,
              bool reverse, const DigitScheme* reverseScheme = nullptr) {
    for (int d = 0; d < 10; ++d) add(out, prefix + std::to_string(d), digitTile(font, std::to_string(d), s, drum));
    if (reverse) add(out, prefix + "10", digitTile(font, "R", reverseScheme ? *reverseScheme : s, drum));
}

// ---------------------------------------------------------------- signs and symbols

// The speed's unit beside its digits, as tall as a digit tile and in its dark scheme. Its
// letters fill the sign from ascender to descender (no accents to leave room for), and the
// cap height is recorded, so its size on a screen can be measured.
Image unitSign(const Font& font, const std::string& text) {
    constexpr int kW = 176, kH = 64;
    constexpr float kSide = 4, kBand = 3, kInk = 2;
    Image img(kW, kH, rgb(18, 22, 38));  // the dashboard panels' body
    img.rect(0, 0, kW, kBand, rgb(58, 66, 92));
    img.rect(0, kH - kBand, kW, kH, rgb(58, 66, 92));
    float px = 80, up = 0, down = 0;
    for (;; px -= 0.5f) {
        font.inkExtent(text, px, up, down);
        if (px <= 6 || (font.width(text, px) <= kW - 2 * kSide && up + down <= kH - 2 * kInk)) break;
    }
    const float base = (kH + up - down) / 2;
    font.draw(img, text, (kW - font.width(text, px)) / 2, base, px, grey(255));
    img.textCap = font.capHeight(px);
    return img;
}

void drawCar(Image& img, float x, float y, float s, Rgba body, Rgba dark, Rgba glass) {
    // The race car from behind, as the 3D model looks on the road: a wide rear wing on its
    // endplates, open wheels either side of a narrow body, the driver's helmet between.
    // x, y top-left, s = width; `glass` is the helmet's colour.
    const float u = s / 16.0f;
    img.roundRect(x + 0.4f * u, y + 7.5f * u, x + 3.6f * u, y + 14 * u, 0.8f * u, dark);  // rear wheels
    img.roundRect(x + 12.4f * u, y + 7.5f * u, x + 15.6f * u, y + 14 * u, 0.8f * u, dark);
    img.rect(x + 2.8f * u, y + 9 * u, x + 13.2f * u, y + 11.5f * u, dark);  // sidepods
    img.roundRect(x + 4.2f * u, y + 6 * u, x + 11.8f * u, y + 12.5f * u, 1.2f * u, body);  // body
    img.rect(x + 0.6f * u, y + 1 * u, x + 2 * u, y + 5 * u, dark);  // endplates
    img.rect(x + 14 * u, y + 1 * u, x + 15.4f * u, y + 5 * u, dark);
    img.rect(x + 0.6f * u, y + 1 * u, x + 15.4f * u, y + 2.6f * u, body);  // wing
    img.rect(x + 7.3f * u, y + 2.6f * u, x + 8.7f * u, y + 4.6f * u, dark);  // wing post
    img.circle(x + 8 * u, y + 5.6f * u, 1.9f * u, glass);  // helmet
    img.rect(x + 7.4f * u, y + 1.1f * u, x + 8.6f * u, y + 2.5f * u, grey(245));  // stripe
    img.rect(x + 5 * u, y + 9.2f * u, x + 6.6f * u, y + 10.2f * u, rgb(255, 60, 40));  // tail lamps
    img.rect(x + 9.4f * u, y + 9.2f * u, x + 11 * u, y + 10.2f * u, rgb(255, 60, 40));
    img.rect(x + 7.2f * u, y + 8.6f * u, x + 8.8f * u, y + 10.4f * u, grey(245));  // number
    img.rect(x + 5.2f * u, y + 12.5f * u, x + 10.8f * u, y + 13.4f * u, dark);  // diffuser
}

Image symCar() {
    Image img(96, 96);
    drawCar(img, 8, 10, 80, rgb(255, 176, 0), rgb(40, 30, 10), rgb(255, 236, 150));
    return img;
}

void drawTrophy(Image& img, float cx, float top, float s, Rgba gold, Rgba dark) {
    const float u = s / 16.0f;
    img.ring(cx - 5.5f * u, top + 4 * u, 2.2f * u, 3.4f * u, gold);
    img.ring(cx + 5.5f * u, top + 4 * u, 2.2f * u, 3.4f * u, gold);
    img.shape(cx - 6 * u, top, cx + 6 * u, top + 9 * u, gold, [&](float x, float y) {
        const float dy = y - top;
        if (dy < 0 || dy > 9 * u) return false;
        const float half = 6 * u * std::sqrt(std::max(0.0f, 1.0f - (dy / (9 * u)) * (dy / (9 * u))));
        return std::fabs(x - cx) <= std::max(half, 1.2f * u);
    });
    img.rect(cx - 1.2f * u, top + 8.5f * u, cx + 1.2f * u, top + 12 * u, gold);
    img.rect(cx - 4 * u, top + 12 * u, cx + 4 * u, top + 13.5f * u, gold);
    img.rect(cx - 5 * u, top + 13.5f * u, cx + 5 * u, top + 15.5f * u, dark);
    img.rect(cx - 2.5f * u, top + 1.5f * u, cx - 1.2f * u, top + 6 * u, rgb(255, 250, 200));
}

Image symTrophy() {
    Image img(96, 96);
    drawTrophy(img, 48, 8, 80, rgb(255, 200, 30), rgb(140, 90, 20));
    return img;
}

Image flag(float phase) {
    Image img(128, 96);
    img.rect(8, 4, 13, 96, grey(230));
    img.circle(10.5f, 5, 4, rgb(255, 200, 30));
    // A chequered cloth 8 x 6 squares, waving: each column bends along a travelling sine.
    const int cols = 8, rows = 6;
    const float x0 = 13, w = 108, y0 = 10, hgt = 60;
    auto wave = [&](float u) { return std::sin(u * 2.4f * kPi - phase) * 7.0f * u; };
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) {
            const float u0 = static_cast<float>(c) / cols, u1 = static_cast<float>(c + 1) / cols;
            const float ya0 = y0 + wave(u0) + hgt * r / rows, yb0 = y0 + wave(u1) + hgt * r / rows;
            const float ya1 = ya0 + hgt / rows, yb1 = yb0 + hgt / rows;
            const float shade = 0.82f + 0.18f * std::cos(u0 * 2.4f * kPi - phase);
            const Rgba col = ((c + r) & 1) ? grey(static_cast<int>(30 * shade)) : grey(static_cast<int>(255 * shade));
            img.polygon({{x0 + w * u0, ya0}, {x0 + w * u1, yb0}, {x0 + w * u1, yb1}, {x0 + w * u0, ya1}}, col);
        }
    return img;
}

// Touch arrows: outlined and see-through, so the traffic under them stays visible; a dark
// rim round the light outline keeps them readable on snow as on asphalt. Lit, they fill.
Image arrow(int dir, bool on) {
    Image img(128, 128);
    const Rgba rim = grey(10, on ? 200 : 150), line = on ? rgb(255, 220, 40) : grey(255, 215);
    const Rgba fill = on ? rgb(255, 150, 0, 150) : grey(20, 45);
    img.ring(64, 64, 52, 62, rim);
    img.ring(64, 64, 54, 60, line);
    img.circle(64, 64, 53, fill);
    // Arrow pointing up, then turned.
    std::vector<Pt> pts = {{64, 22}, {100, 62}, {78, 62}, {78, 102}, {50, 102}, {50, 62}, {28, 62}};
    for (Pt& p : pts) {
        const float x = p.x - 64, y = p.y - 64;
        if (dir == 1) p = {64 - x, 64 - y};  // down
        else if (dir == 2) p = {64 + y, 64 - x};  // left
        else if (dir == 3) p = {64 - y, 64 + x};  // right
    }
    for (size_t i = 0; i < pts.size(); ++i) {
        const Pt a = pts[i], b = pts[(i + 1) % pts.size()];
        img.line(a.x, a.y, b.x, b.y, 9, rim);
    }
    if (on) img.polygon(pts, grey(255, 235));
    for (size_t i = 0; i < pts.size(); ++i) {
        const Pt a = pts[i], b = pts[(i + 1) % pts.size()];
        img.line(a.x, a.y, b.x, b.y, 5, line);
    }
    return img;
}

Image mark(bool on) {
    Image img(64, 64);
    img.circle(32, 32, 29, grey(255));
    img.circle(32, 32, 24, on ? rgb(30, 170, 70) : rgb(40, 44, 52));
    if (on) {
        img.line(18, 33, 28, 43, 7, grey(255));
        img.line(27, 44, 47, 22, 7, grey(255));
    }
    return img;
}

// ---------------------------------------------------------------- words

enum class Look { Normal, Over, Press };

Image button(const Font& font, const std::string& text, Look look, int w = 256) {
    Image img(w, 96);
    const float W = static_cast<float>(w);
    const int dy = look == Look::Press ? 4 : 0;
    const Rgba face = look == Look::Normal ? rgb(30, 80, 200)
                      : look == Look::Over ? rgb(255, 170, 0)
                                           : rgb(200, 70, 20);
    const Rgba rim = look == Look::Normal ? rgb(10, 30, 90) : look == Look::Over ? rgb(150, 80, 0) : rgb(110, 30, 10);
    const Rgba ink = look == Look::Over ? rgb(30, 20, 10) : grey(255);
    // The button fills its picture: it is drawn as large as it is hit.
    img.roundRect(0, 6, W, 96, 18, rim);
    img.roundRect(0, dy, W, 90 + dy, 18, grey(255));
    img.roundRect(5, 5 + dy, W - 5, 85 + dy, 14, face);
    img.textCap = font.capHeight(font.drawFit(img, text, 11, 8 + dy, W - 11, 82 + dy, 52, ink));
    return img;
}

using Put = std::function<void(std::string, std::function<Image(const Font&)>)>;

void buttons(const Put& put, const std::string& name, const std::string& text, int w = 256) {
    for (const auto& [suffix, look] : {std::make_pair("_normal", Look::Normal), std::make_pair("_over", Look::Over),
                                       std::make_pair("_press", Look::Press)}) {
        const Look l = look;
        put(name + suffix, [=](const Font& font) { return button(font, text, l, w); });
    }
}

// A row caption of the results: light capitals with a dark outline, from the picture's left
// edge (or ending at its right edge), as large as `room` pixels of width allow, up to a cap
// height of 60 of its 96.
Image rowCaption(const Font& font, const std::string& text, bool right = false, int w = 768, float room = 700) {
    constexpr float kH = 96, kCap = 67, kOutline = 3;
    Image img(w, static_cast<int>(kH));
    float px = kCap / font.capHeight(1);
    while (px > 6 && font.width(text, px) > room) px -= 0.5f;
    const float cap = font.capHeight(px), tw = font.width(text, px);
    // The baseline low in the picture: the room above the capitals is for accents.
    const float x = right ? static_cast<float>(w) - 8 - tw : 8, base = kH - 2 * kOutline - 2;
    for (int k = 0; k < 16; ++k) {
        const float t = 6.2831853f * k / 16;
        font.draw(img, text, x + kOutline * std::cos(t), base + kOutline * std::sin(t), px, rgb(10, 14, 30));
    }
    font.draw(img, text, x, base, px, rgb(255, 248, 225));
    img.textCap = cap;
    return img;
}

// A caption: as wide as its words unless a width is given, so a caption drawn from its left
// edge starts with its words, and captions drawn at one height have capitals of one size.
Image word(const Font& font, const std::string& text, int w = 0, int h = 64) {
    if (w <= 0) w = static_cast<int>(std::ceil(font.width(text, 56.0f) + 14.0f));
    Image img(w, h);
    img.textCap = font.capHeight(font.drawFit(img, text, 4, 2, static_cast<float>(w - 4), static_cast<float>(h - 2), 56,
                                              grey(255), 3, rgb(10, 14, 30)));
    return img;
}

// ---------------------------------------------------------------- controls hints

// One strip per input (keys, pad, touch): pictures of the keys or buttons, each group with
// its action in words. Shown over the sky at the start of the first race.
enum class HintIcon { Key, ArrowKey, Round, Pill, Cross, TouchArrow };
struct HintPart {
    HintIcon icon;
    const char* text;  // keycap letters; for arrows "u", "d", "l", "r"
    Rgba colour;
};
struct HintGroup {
    std::vector<HintPart> parts;
    const char* en;
    const char* pt;
};

constexpr float kHintH = 96, kHintIcon = 72, kHintWord = 50;

std::vector<Pt> arrowShape(float cx, float cy, float r, char dir) {
    std::vector<Pt> pts = {{0, -0.8f}, {0.7f, 0}, {0.3f, 0}, {0.3f, 0.8f}, {-0.3f, 0.8f}, {-0.3f, 0}, {-0.7f, 0}};
    for (Pt& q : pts) {
        const float x = q.x, y = q.y;
        if (dir == 'd') q = {-x, -y};
        else if (dir == 'l') q = {y, -x};
        else if (dir == 'r') q = {-y, x};
        q = {cx + q.x * r, cy + q.y * r};
    }
    return pts;
}

float hintIconWidth(const Font& font, const HintPart& p) {
    if (p.icon == HintIcon::Pill || (p.icon == HintIcon::Key && std::string(p.text).size() > 1))
        return std::max(kHintIcon, font.width(p.text, kHintWord) + 32);
    return kHintIcon;
}

// Draws one key or button; its letters are as large as the words beside it, so they read
// wherever the words do. Returns their cap height (0: no letters).
float hintIcon(Image& img, const Font& font, const HintPart& p, float x, float w, float top) {
    const float y0 = top + (kHintH - kHintIcon) / 2, y1 = y0 + kHintIcon, cx = x + w / 2, cy = top + kHintH / 2;
    const Rgba ink = rgb(20, 24, 34);
    switch (p.icon) {
        case HintIcon::Key:
        case HintIcon::ArrowKey:
            img.roundRect(x, y0 + 4, x + w, y1 + 4, 10, grey(120));
            img.roundRect(x, y0, x + w, y1, 10, grey(235));
            if (p.icon == HintIcon::ArrowKey) img.polygon(arrowShape(cx, cy, 24, p.text[0]), ink);
            else return font.capHeight(font.drawFit(img, p.text, x + 8, y0 + 8, x + w - 8, y1 - 8, kHintWord, ink));
            break;
        case HintIcon::Round:
            img.circle(cx, cy, kHintIcon / 2, grey(235));
            img.circle(cx, cy, kHintIcon / 2 - 6, p.colour);
            return font.capHeight(
                font.drawFit(img, p.text, x + 12, y0 + 12, x + w - 12, y1 - 12, kHintWord, grey(255)));
        case HintIcon::Pill:
            img.roundRect(x, y0 + 4, x + w, y1 - 4, (kHintIcon - 8) / 2, grey(235));
            return font.capHeight(font.drawFit(img, p.text, x + 16, y0 + 8, x + w - 16, y1 - 8, kHintWord, ink));
        case HintIcon::Cross: {
            const float a = kHintIcon / 2, b = kHintIcon / 6;
            img.roundRect(cx - b, cy - a, cx + b, cy + a, 4, grey(235));
            img.roundRect(cx - a, cy - b, cx + a, cy + b, 4, grey(235));
            for (char d : {'u', 'd', 'l', 'r'}) {
                const float dx = d == 'l' ? -a * 0.62f : d == 'r' ? a * 0.62f : 0;
                const float dy = d == 'u' ? -a * 0.62f : d == 'd' ? a * 0.62f : 0;
                img.polygon(arrowShape(cx + dx, cy + dy, 9, d), ink);
            }
            break;
        }
        case HintIcon::TouchArrow:
            img.circle(cx, cy, kHintIcon / 2, grey(255, 200));
            img.circle(cx, cy, kHintIcon / 2 - 5, grey(40, 200));
            img.polygon(arrowShape(cx, cy, 26, p.text[0]), grey(245));
            break;
    }
    return 0;
}

// The groups in one row, or in rows of about equal count (a narrow screen shows them so,
// larger than one long row could be).
Image controlsHint(const Font& font, const std::vector<HintGroup>& groups, bool pt, size_t rows) {
    constexpr float kPad = 16, kIconGap = 10, kWordGap = 16, kGroupGap = 40;
    const size_t perRow = (groups.size() + rows - 1) / rows;
    const auto groupWidth = [&](const HintGroup& g) {
        float w = 0;
        for (const HintPart& p : g.parts) w += hintIconWidth(font, p) + kIconGap;
        return w + kWordGap - kIconGap + font.width(pt ? g.pt : g.en, kHintWord);
    };
    std::vector<float> rowWidth(rows, 0);
    for (size_t i = 0; i < groups.size(); ++i)
        rowWidth[i / perRow] += groupWidth(groups[i]) + (i % perRow ? kGroupGap : 0);
    const float total = *std::max_element(rowWidth.begin(), rowWidth.end()) + 2 * kPad;
    const float height = kHintH * static_cast<float>(rows);
    Image img(static_cast<int>(std::ceil(total)), static_cast<int>(height));
    img.roundRect(0, 0, static_cast<float>(img.w), height, 24, rgb(10, 14, 30, 185));
    // The smallest letters of the strip, words or keys, are what its size is judged by.
    img.textCap = font.capHeight(kHintWord);
    float x = 0;
    for (size_t i = 0; i < groups.size(); ++i) {
        const HintGroup& g = groups[i];
        const size_t row = i / perRow;
        const float top = kHintH * static_cast<float>(row);
        if (i % perRow == 0) x = (static_cast<float>(img.w) - rowWidth[row]) / 2;
        for (const HintPart& p : g.parts) {
            const float w = hintIconWidth(font, p);
            const float cap = hintIcon(img, font, p, x, w, top);
            if (cap > 0) img.textCap = std::min(img.textCap, cap);
            x += w + kIconGap;
        }
        x += kWordGap - kIconGap;
        const std::string words = pt ? g.pt : g.en;
        font.draw(img, words, x, top + kHintH / 2 + font.capHeight(kHintWord) / 2, kHintWord, grey(255));
        x += font.width(words, kHintWord) + kGroupGap;
    }
    return img;
}

// One group a row, its keys over its words: narrow, for a side of the road on a small screen.
Image controlsHintStacked(const Font& font, const std::vector<HintGroup>& groups, bool pt) {
    constexpr float kPad = 16, kIconGap = 10, kTop = 10, kBetween = 12;
    const float caps = font.capHeight(kHintWord), rowH = kTop + kHintIcon + kBetween + caps + kTop * 2;
    const auto iconsWidth = [&](const HintGroup& g) {
        float w = 0;
        for (const HintPart& p : g.parts) w += hintIconWidth(font, p) + kIconGap;
        return w - kIconGap;
    };
    float width = 0;
    for (const HintGroup& g : groups)
        width = std::max({width, iconsWidth(g), font.width(pt ? g.pt : g.en, kHintWord)});
    const float height = rowH * static_cast<float>(groups.size());
    Image img(static_cast<int>(std::ceil(width + 2 * kPad)), static_cast<int>(std::ceil(height)));
    img.roundRect(0, 0, static_cast<float>(img.w), height, 24, rgb(10, 14, 30, 185));
    img.textCap = caps;
    for (size_t i = 0; i < groups.size(); ++i) {
        const HintGroup& g = groups[i];
        const float top = rowH * static_cast<float>(i);
        float x = (static_cast<float>(img.w) - iconsWidth(g)) / 2;
        for (const HintPart& p : g.parts) {
            const float w = hintIconWidth(font, p);
            // hintIcon centres its icon in a row of kHintH: this row's icon band instead.
            const float cap = hintIcon(img, font, p, x, w, top + kTop - (kHintH - kHintIcon) / 2);
            if (cap > 0) img.textCap = std::min(img.textCap, cap);
            x += w + kIconGap;
        }
        const std::string words = pt ? g.pt : g.en;
        font.draw(img, words, (static_cast<float>(img.w) - font.width(words, kHintWord)) / 2,
                  top + kTop + kHintIcon + kBetween + caps, kHintWord, grey(255));
    }
    return img;
}

void controlsHints(const Put& put) {
    const Rgba none{};
    const std::vector<HintGroup> keys = {
        {{{HintIcon::Key, "W", none}, {HintIcon::ArrowKey, "u", none}}, "ACCELERATE", "ACELERAR"},
        {{{HintIcon::Key, "S", none}, {HintIcon::ArrowKey, "d", none}}, "BRAKE", "FREAR"},
        {{{HintIcon::Key, "A", none},
          {HintIcon::Key, "D", none},
          {HintIcon::ArrowKey, "l", none},
          {HintIcon::ArrowKey, "r", none}},
         "STEER",
         "VIRAR"},
        {{{HintIcon::Key, "ESC", none}}, "PAUSE", "PAUSA"},
    };
    const std::vector<HintGroup> pad = {
        {{{HintIcon::Pill, "RT", none}, {HintIcon::Round, "A", rgb(40, 160, 70)}}, "ACCELERATE", "ACELERAR"},
        {{{HintIcon::Pill, "LT", none}, {HintIcon::Round, "B", rgb(200, 50, 40)}}, "BRAKE", "FREAR"},
        {{{HintIcon::Cross, "", none}}, "STEER", "VIRAR"},
        {{{HintIcon::Pill, "START", none}}, "PAUSE", "PAUSA"},
    };
    const std::vector<HintGroup> touch = {
        {{{HintIcon::TouchArrow, "l", none}, {HintIcon::TouchArrow, "r", none}}, "STEER", "VIRAR"},
        {{{HintIcon::TouchArrow, "u", none}}, "ACCELERATE", "ACELERAR"},
        {{{HintIcon::TouchArrow, "d", none}}, "BRAKE", "FREAR"},
    };
    for (bool pt : {false, true}) {
        const std::string lang = pt ? "_pt" : "_en";
        const auto strip = [&](const std::string& name, const std::vector<HintGroup>& g, size_t rows) {
            put(name + lang, [=](const Font& font) { return controlsHint(font, g, pt, rows); });
        };
        strip("hint_keys", keys, 1);
        strip("hint_pad", pad, 1);
        strip("hint_touch", touch, 1);
        strip("hint_keys_rows", keys, 2);
        strip("hint_pad_rows", pad, 2);
        strip("hint_touch_rows", touch, 2);
        // Split across the two sides of the road, one group a row: for a wide screen with a
        // low sky, where the hint lies over the horizon and the grass beside the road.
        const auto side = [&](const std::string& name, const std::vector<HintGroup>& g, bool right) {
            const size_t half = g.size() / 2;
            const std::vector<HintGroup> part(right ? g.begin() + static_cast<std::ptrdiff_t>(half) : g.begin(),
                                              right ? g.end() : g.begin() + static_cast<std::ptrdiff_t>(half));
            put(name, [=](const Font& font) { return controlsHint(font, part, pt, part.size()); });
        };
        // The same halves with the keys over the words: narrower, for a small screen's sides
        // and an upright screen's two columns.
        const auto column = [&](const std::string& name, const std::vector<HintGroup>& g, bool right) {
            const size_t half = g.size() / 2;
            const std::vector<HintGroup> part(right ? g.begin() + static_cast<std::ptrdiff_t>(half) : g.begin(),
                                              right ? g.end() : g.begin() + static_cast<std::ptrdiff_t>(half));
            put(name, [=](const Font& font) { return controlsHintStacked(font, part, pt); });
        };
        for (const auto& [name, groups] :
             {std::make_pair("keys", &keys), std::make_pair("pad", &pad), std::make_pair("touch", &touch)}) {
            side(std::string("hint_") + name + "_left" + lang, *groups, false);
            side(std::string("hint_") + name + "_right" + lang, *groups, true);
            column(std::string("hint_") + name + "_left_col" + lang, *groups, false);
            column(std::string("hint_") + name + "_right_col" + lang, *groups, true);
        }
    }
}

// ---------------------------------------------------------------- scenes

// Sunset sky in bands, mountains, and a road running into the distance.
void roadScene(Image& img, Rgba skyTop, Rgba skyLow, Rgba hills, Rgba ground, Rgba road, float horizon) {
    const float W = static_cast<float>(img.w), H = static_cast<float>(img.h);
    img.bands(0, horizon, skyTop, skyLow, 8);
    img.circle(W * 0.72f, horizon - H * 0.02f, H * 0.16f, rgb(255, 230, 120));
    // Retro sun: cut by sky-coloured stripes that thicken towards the horizon.
    for (int i = 0; i < 4; ++i) {
        const float y = std::round(horizon - H * 0.1f + i * H * 0.025f);
        img.rect(W * 0.72f - H * 0.17f, y, W * 0.72f + H * 0.17f, y + std::round(H * 0.005f * (i + 1)) + 1, skyLow);
    }
    std::vector<Pt> m = {{0, horizon}};
    for (int i = 0; i <= 16; ++i) {
        const float x = W * i / 16.0f;
        m.push_back({x, horizon - H * (0.06f + 0.05f * std::fabs(std::sin(i * 1.7f)) + 0.04f * (i % 3 == 0))});
    }
    m.push_back({W, horizon});
    img.polygon(m, hills);
    img.rect(0, horizon, W, H, ground);
    img.polygon({{W * 0.47f, horizon}, {W * 0.53f, horizon}, {W * 0.95f, H}, {W * 0.05f, H}}, road);
    for (int i = 0; i < 6; ++i) {
        const float t0 = std::pow((i + 0.2f) / 6.0f, 1.8f), t1 = std::pow((i + 0.6f) / 6.0f, 1.8f);
        const float ya = horizon + (H - horizon) * t0, yb = horizon + (H - horizon) * t1;
        const float ha = 0.004f + 0.012f * t0, hb = 0.004f + 0.012f * t1;
        img.polygon({{W * (0.5f - ha), ya}, {W * (0.5f + ha), ya}, {W * (0.5f + hb), yb}, {W * (0.5f - hb), yb}},
                    rgb(255, 240, 200));
    }
}

// The dashboard's one panel style, shared by every panel of the race: a dark body, which
// stands out of a bright sky, inside a light rim, which stands out of a dark one, with a thin
// dark edge round it that keeps the rim apart from fog and snow.
const Rgba kPlateEdge = rgb(6, 8, 14), kPlateRim = rgb(228, 234, 246), kPlateBody = rgb(18, 22, 38);
const Rgba kPlateInk = rgb(255, 248, 225);

void plate(Image& img, float x0, float y0, float x1, float y1, float radius, float rim = 4, float edge = 2) {
    img.roundRect(x0, y0, x1, y1, radius, kPlateEdge);
    img.roundRect(x0 + edge, y0 + edge, x1 - edge, y1 - edge, radius - edge, kPlateRim);
    img.roundRect(x0 + edge + rim, y0 + edge + rim, x1 - edge - rim, y1 - edge - rim, radius - edge - rim, kPlateBody);
}

// A plate exactly as wide as a line of words needs at a fixed height: the node that shows it
// takes its width from the picture's (the demo's call to play, whose words change with the
// input the player used).
Image plateWords(const Font& font, const std::string& text, float cap, Rgba ink) {
    constexpr float kH = 112, kPadX = 40;
    const float px = cap / font.capHeight(1);
    const int w = static_cast<int>(std::ceil(font.width(text, px) + 2 * kPadX));
    Image img(w, static_cast<int>(kH));
    plate(img, 0, 0, static_cast<float>(w), kH, 28, 5, 3);
    font.draw(img, text, kPadX, (kH + font.capHeight(px)) / 2, px, ink);
    img.textCap = font.capHeight(px);
    return img;
}

// A dashboard caption: light capitals from the picture's left edge (so it lines up with the
// panel's digits in either language), drawn on the hero panel's plate; the rest is clear.
Image hudLabel(const Font& font, const std::string& text) {
    // The words end where the hero panel's plate under them does, short of the picture's end.
    constexpr float kW = 384, kH = 80, kCap = 66, kPadX = 6, kEnd = 340;
    Image img(static_cast<int>(kW), static_cast<int>(kH));
    float px = kCap / font.capHeight(1);
    while (px > 6 && font.width(text, px) > kEnd - kPadX) px -= 0.5f;
    const float cap = font.capHeight(px);
    font.draw(img, text, kPadX, (kH + cap) / 2, px, kPlateInk);
    img.textCap = cap;
    return img;
}

// A plate of the panel style alone, as wide for its height as the panel that shows it.
Image hudPlate(int w, int h) {
    Image img(w, h);
    const float H = static_cast<float>(h);
    plate(img, 0, 0, static_cast<float>(w), H, H * 0.2f, H * 0.05f, H * 0.025f);
    return img;
}

// The hero's accent: a ring round the cars-left digits, white so the race tints it (amber
// while cars remain, dark once the day's quota is met).
Image hudAccent(int w, int h) {
    Image img(w, h);
    const float W = static_cast<float>(w), H = static_cast<float>(h), t = H * 0.06f, r = H * 0.18f;
    img.shape(0, 0, W, H, grey(255), [&](float x, float y) {
        auto inRound = [&](float x0, float y0, float x1, float y1, float rr) {
            if (x < x0 || x > x1 || y < y0 || y > y1) return false;
            const float cx = std::min(std::max(x, x0 + rr), x1 - rr), cy = std::min(std::max(y, y0 + rr), y1 - rr);
            return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= rr * rr;
        };
        return inRound(0, 0, W, H, r) && !inRound(t, t, W - t, H - t, r - t);
    });
    return img;
}

// A dashboard panel of the plate style with its word on the left, the same in either language,
// and room on the right for its digits (nodes of their own) from `tagRight` on. The letters
// are nearly as tall as the digits, the panel being small on a phone. `tinted`: the plate is
// drawn white-inked so that the race's colour on its material (the day strip) colours its
// rim and its word; otherwise the word is in the plate's own ink.
Image hudPanel(const Font& font, const std::string& text, bool tinted, int w, float tagRight, float kCap = 72) {
    constexpr int kH = 128;
    constexpr float kPadX = 14;
    Image img = hudPlate(w, kH);
    float px = kCap / font.capHeight(1);
    while (px > 6 && font.width(text, px) > tagRight - 2 * kPadX) px -= 0.5f;
    const float cap = font.capHeight(px);
    font.draw(img, text, (tagRight - font.width(text, px)) / 2, (kH + cap) / 2, px, tinted ? grey(255) : kPlateInk);
    img.textCap = cap;
    return img;
}

// The day's goal, shown at the first race: four lines, two gold over two white, on a dark
// rounded card that fills the sky between the dashboard's panels. All four share one size,
// the largest the longest of them allows.
Image goalCard(const Font& font, const std::string& a1, const std::string& a2, const std::string& b1,
               const std::string& b2) {
    constexpr int kW = 1024, kH = 537;
    constexpr float kRim = 12, kPadX = 14, kCap = 97, kOutline = 3;
    Image img(kW, kH);
    img.roundRect(0, 0, kW, kH, 36, rgb(10, 14, 30, 215));
    img.roundRect(6, 6, kW - 6, kH - 6, 30, rgb(255, 200, 40, 255));
    img.roundRect(kRim, kRim, kW - kRim, kH - kRim, 24, rgb(16, 20, 40, 240));
    const std::string lines[] = {a1, a2, b1, b2};
    float px = kCap / font.capHeight(1);
    for (const std::string& l : lines)
        while (px > 6 && font.width(l, px) > kW - 2 * (kRim + kPadX + kOutline)) px -= 0.5f;
    const float cap = font.capHeight(px);
    // A line's gap to the next within a pair, and the wider one between the pairs.
    const float inner = 22, between = 36;
    float base = (kH - (4 * cap + 2 * inner + between)) / 2 + cap;
    for (int i = 0; i < 4; ++i) {
        const float x = (kW - font.width(lines[i], px)) / 2;
        for (int k = 0; k < 16; ++k) {
            const float t = 6.2831853f * k / 16;
            font.draw(img, lines[i], x + kOutline * std::cos(t), base + kOutline * std::sin(t), px, rgb(10, 14, 30));
        }
        font.draw(img, lines[i], x, base, px, i < 2 ? rgb(255, 210, 60) : grey(255));
        base += cap + (i == 1 ? between : inner);
    }
    img.textCap = cap;
    return img;
}

// The day's time bar on a plate of the panel style: a small clock face, then the dark track
// the bar runs in (its fill is a quad of its own, drawn over the track from 1/7 of the
// width on).
Image hudTimeBar() {
    Image img = hudPlate(512, 64);
    img.circle(36, 32, 21, kPlateInk);
    img.circle(36, 32, 16, kPlateBody);
    img.line(36, 32, 36, 19, 4, kPlateInk);
    img.line(36, 32, 45, 36, 4, kPlateInk);
    img.roundRect(66, 18, 494, 46, 8, rgb(4, 5, 10));
    return img;
}

Image background(const Font& font, const std::string& title, Rgba skyTop, Rgba skyLow) {
    Image img(1024, 576);
    roadScene(img, skyTop, skyLow, rgb(60, 30, 90), rgb(30, 110, 60), rgb(60, 60, 70), 380);
    img.rect(0, 0, 1024, 96, rgb(10, 14, 30, 200));
    img.textCap = font.capHeight(font.drawFit(img, title, 40, 8, 984, 90, 72, rgb(255, 210, 60), 3, rgb(10, 14, 30)));
    return img;
}

// A phone held upright with an arrow turning it onto its side, over the faint phone on its
// side: the hint a tall window shows. No words, so it needs no language.
Image rotateHint() {
    Image img(256, 256);
    const Rgba card = rgb(16, 20, 36), ink = grey(255), ghost = rgb(120, 130, 160), gold = rgb(255, 210, 60);
    img.roundRect(0, 0, 256, 256, 28, card);
    img.roundRect(24, 92, 232, 164, 14, ghost);
    img.roundRect(31, 99, 225, 157, 8, card);
    img.roundRect(92, 26, 164, 230, 14, ink);
    img.roundRect(100, 38, 156, 206, 6, card);
    img.circle(128, 218, 5, card);
    // The arrow: an arc over the top right, turning the phone towards its side.
    const float cx = 128, cy = 128;
    img.shape(0, 0, 256, 256, gold, [&](float x, float y) {
        const float dx = x - cx, dy = y - cy, r = std::sqrt(dx * dx + dy * dy);
        const float a = std::atan2(dy, dx);  // y grows downward
        return r >= 104 && r <= 116 && a >= -1.45f && a <= -0.35f;
    });
    const float ea = -0.35f, ex = cx + 110 * std::cos(ea), ey = cy + 110 * std::sin(ea);
    img.polygon({{ex - 16, ey - 6}, {ex + 16, ey - 6}, {ex + 2, ey + 18}}, gold);
    return img;
}

// The title bar of a background alone, for a screen that scrolls things under it.
Image titleBar(const Image& bg) {
    Image img(bg.w, 96);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < bg.w; ++x) {
            Rgba c = bg.get(x, y);
            c.a = 255;
            img.set(x, y, c);
        }
    return img;
}

Image captionBar(const Font& font, const std::string& text, Rgba back, int h = 64) {
    Image img(512, h);
    const float H = static_cast<float>(h);
    img.roundRect(0, 0, 512, H, 12, back);
    // As large as the bar holds (accents included): on a small phone the bar cannot grow.
    img.textCap = font.capHeight(font.drawFit(img, text, 10, 1, 502, H - 1, H, grey(255)));
    return img;
}

// A caption bar with its words on two lines (split at the first space), both of one size:
// larger than one line in a bar of that width would allow.
Image captionBar2(const Font& font, const std::string& text, Rgba back) {
    constexpr int kH = 128;
    constexpr float kPad = 6, kRoom = 492;
    Image img(512, kH);
    img.roundRect(0, 0, 512, kH, 16, back);
    const size_t cut = text.find(' ');
    const std::string l1 = text.substr(0, cut), l2 = cut == std::string::npos ? "" : text.substr(cut + 1);
    // Capitals C tall: a margin, line 1, a gap with room for line 2's accents, line 2.
    float px = (kH - 2 * kPad) / 2.5f / font.capHeight(1);
    while (px > 6 && std::max(font.width(l1, px), font.width(l2, px)) > kRoom) px -= 0.5f;
    const float cap = font.capHeight(px), spare = kH - 2 * kPad - 2.5f * cap;
    const float base1 = kPad + spare / 2 + cap, base2 = base1 + 1.5f * cap;
    font.draw(img, l1, (512 - font.width(l1, px)) / 2, base1, px, grey(255));
    font.draw(img, l2, (512 - font.width(l2, px)) / 2, base2, px, grey(255));
    img.textCap = cap;
    return img;
}

// A gold badge with a dark rim, so it reads over any background. Its letters fill it, from
// one end to the other in the longer language: small as it is on a phone.
Image newRecordBadge(const Font& font, const std::string& text) {
    constexpr float kW = 680, kH = 96;
    Image img(static_cast<int>(kW), static_cast<int>(kH));
    img.roundRect(0, 0, kW, kH, 30, rgb(90, 40, 0));
    img.roundRect(6, 6, kW - 6, kH - 6, 24, rgb(255, 200, 40));
    img.roundRect(12, 12, kW - 12, 50, 20, rgb(255, 235, 120));
    img.textCap =
        font.capHeight(font.drawFit(img, text, 14, 4, kW - 14, kH - 4, 90, rgb(120, 20, 10), 2, rgb(255, 250, 220)));
    return img;
}

Image creditsText(const Font& font, bool pt) {
    Image img(512, 1024);
    struct Line {
        const char* en;
        const char* pt;
        float size;
        Rgba color;
    };
    const Rgba gold = rgb(255, 210, 60), white = grey(255), soft = rgb(170, 200, 255);
    const Line lines[] = {
        {"OVERTAKE", "OVERTAKE", 64, gold},
        {"made by", "feito por", 32, soft},
        {"the Overtake team", "a equipe Overtake", 36, white},
        {"", "", 14, white},
        {"built with", "feito com", 32, soft},
        {"SDL2 - zlib", "SDL2 - zlib", 32, white},
        {"OpenGL / Mesa - MIT", "OpenGL / Mesa - MIT", 32, white},
        {"OpenAL Soft - LGPL", "OpenAL Soft - LGPL", 32, white},
        {"Dear ImGui - MIT", "Dear ImGui - MIT", 32, white},
        {"GLM - MIT", "GLM - MIT", 32, white},
        {"nlohmann/json - MIT", "nlohmann/json - MIT", 32, white},
        // On two lines: on one it would be cut smaller than the rest.
        {"stb -", "stb -", 32, white},
        {"public domain / MIT", "domínio público / MIT", 32, white},
        {"", "", 14, white},
        {"font", "fonte", 32, soft},
        {"DejaVu Sans", "DejaVu Sans", 32, white},
        {"Bitstream Vera licence", "licença Bitstream Vera", 32, white},
        {"", "", 14, white},
        {"pictures, sound and music", "imagens, sons e música", 32, soft},
        {"made by our own generator", "feitos pelo nosso gerador", 32, white},
        {"", "", 14, white},
        {"THANK YOU FOR PLAYING!", "OBRIGADO POR JOGAR!", 36, gold},
    };
    float y = 20;
    for (const Line& l : lines) {
        const float hgt = l.size * 1.45f;
        const std::string text = pt ? l.pt : l.en;
        if (!text.empty()) {
            const float cap =
                font.capHeight(font.drawFit(img, text, 8, y, 504, y + hgt, l.size, l.color, 2, rgb(10, 14, 30)));
            img.textCap = img.textCap > 0 ? std::min(img.textCap, cap) : cap;
        }
        y += hgt;
    }
    return img;
}

void drawSnowman(Image& img, float cx, float base, float s) {
    const float u = s / 16.0f;
    const Rgba snow = grey(250), shade = rgb(200, 215, 235), coal = grey(25);
    img.circle(cx, base - 5 * u, 5.2f * u, shade);
    img.circle(cx - 0.5f * u, base - 5.3f * u, 4.8f * u, snow);
    img.circle(cx, base - 12.5f * u, 3.8f * u, shade);
    img.circle(cx - 0.4f * u, base - 12.7f * u, 3.4f * u, snow);
    img.circle(cx, base - 18.2f * u, 2.8f * u, shade);
    img.circle(cx - 0.3f * u, base - 18.4f * u, 2.5f * u, snow);
    img.rect(cx - 3 * u, base - 15.8f * u, cx + 3 * u, base - 14.8f * u, rgb(220, 30, 40));
    img.rect(cx + 1 * u, base - 15.8f * u, cx + 2.2f * u, base - 12.5f * u, rgb(220, 30, 40));
    img.rect(cx - 2.6f * u, base - 21.5f * u, cx + 2.6f * u, base - 20.6f * u, coal);
    img.rect(cx - 1.8f * u, base - 24.5f * u, cx + 1.8f * u, base - 20.6f * u, coal);
    img.circle(cx - 1 * u, base - 19 * u, 0.45f * u, coal);
    img.circle(cx + 1 * u, base - 19 * u, 0.45f * u, coal);
    img.polygon({{cx, base - 18.4f * u}, {cx + 3.2f * u, base - 17.8f * u}, {cx, base - 17.5f * u}}, rgb(255, 130, 20));
    for (int i = 0; i < 3; ++i) img.circle(cx, base - (11.5f + 1.6f * i) * u, 0.4f * u, coal);
    img.line(cx - 3.2f * u, base - 12.5f * u, cx - 7 * u, base - 15.5f * u, 0.6f * u, rgb(100, 60, 30));
    img.line(cx + 3.2f * u, base - 12.5f * u, cx + 7 * u, base - 15 * u, 0.6f * u, rgb(100, 60, 30));
}

// A drift of snow for the snow scenery to stand on, whatever the ground's colour.
void drawDrift(Image& img, float cx, float base, float rx, float ry) {
    img.shape(cx - rx, base - ry, cx + rx, base + ry, rgb(200, 215, 235), [&](float x, float y) {
        const float dx = (x - cx) / rx, dy = (y - base) / ry;
        return y <= base && dx * dx + dy * dy <= 1;
    });
    img.shape(cx - rx, base - ry, cx + rx, base + ry, grey(250), [&](float x, float y) {
        const float dx = (x - cx + rx * 0.08f) / (rx * 0.9f), dy = (y - base + ry * 0.15f) / (ry * 0.8f);
        return y <= base && dx * dx + dy * dy <= 1;
    });
}

Image figure() {
    Image img(128, 192);
    drawDrift(img, 64, 191, 62, 16);
    drawSnowman(img, 64, 190, 112);
    return img;
}

void drawIgloo(Image& img, float cx, float base, float r) {
    const Rgba ice = grey(248), joint = rgb(170, 195, 225), door = rgb(20, 40, 70);
    img.shape(cx - r, base - r, cx + r, base, ice,
              [&](float x, float y) { return y <= base && (x - cx) * (x - cx) + (y - base) * (y - base) <= r * r; });
    // Rows of blocks: horizontal joints on the dome, staggered vertical joints.
    for (int row = 1; row < 5; ++row) {
        const float y = base - r * row / 5.0f;
        const float half = std::sqrt(std::max(0.0f, r * r - (base - y) * (base - y)));
        img.rect(cx - half, y - 1.5f, cx + half, y + 1.5f, joint);
        for (int k = -4; k <= 4; ++k) {
            const float x = cx + (k + (row & 1) * 0.5f) * r * 0.28f;
            const float y1 = base - r * (row - 1) / 5.0f;
            if (std::fabs(x - cx) < half - 3) img.rect(x - 1.2f, y, x + 1.2f, y1, joint);
        }
    }
    img.shape(cx - r * 0.3f, base - r * 0.5f, cx + r * 0.3f, base, door, [&](float x, float y) {
        const float rr = r * 0.3f;
        return y <= base &&
               (y >= base - r * 0.5f + rr
                    ? std::fabs(x - cx) <= rr
                    : (x - cx) * (x - cx) + (y - (base - r * 0.5f + rr)) * (y - (base - r * 0.5f + rr)) <= rr * rr);
    });
}

Image igloo() {
    Image img(192, 128);
    drawDrift(img, 96, 127, 95, 12);
    drawIgloo(img, 96, 124, 88);
    return img;
}

// The options screen's road-edge post (the race's posts are cuts of the roadside sheet).
Image post() {
    Image img(32, 128);
    img.roundRect(6, 4, 26, 128, 4, grey(245));
    img.rect(6, 20, 26, 40, rgb(230, 30, 30));
    img.rect(6, 44, 26, 52, grey(20));
    img.rect(6, 108, 26, 128, grey(150));
    return img;
}

// Night lights. A soft round glow (tinted by the material), a pair of round lamps with bright
// cores, and the beam a car's headlights throw on the road ahead.
Image glow() {
    Image img(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const float dx = (x + 0.5f - 64) / 64, dy = (y + 0.5f - 64) / 64;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float a = r >= 1 ? 0.0f : (1 - r) * (1 - r) * (1 + 2 * r);
            if (a > 0) img.set(x, y, grey(255, static_cast<int>(255 * a)));
        }
    return img;
}

Image lampPair() {
    Image img(256, 64);
    for (float cx : {44.0f, 212.0f}) {
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 256; ++x) {
                const float d = std::sqrt((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - 32) * (y + 0.5f - 32));
                if (d < 30) img.blend(x, y, grey(255, static_cast<int>(255 * std::min(1.0f, (30 - d) / 8))), 1.0f);
            }
    }
    return img;
}

Image beam() {
    Image img(128, 256);
    for (int y = 0; y < 256; ++y) {
        const float t = (255 - y) / 255.0f;  // 0 at the car (the bottom row), 1 far ahead
        const float half = 20 + 44 * t;
        for (int x = 0; x < 128; ++x) {
            const float d = std::fabs(x + 0.5f - 64) / half;
            if (d >= 1) continue;
            const float a = (1 - d * d) * (1 - t) * std::min(1.0f, t * 8);
            img.set(x, y, grey(255, static_cast<int>(200 * a)));
        }
    }
    return img;
}

Image mountain() {
    Image img(256, 128);
    const std::vector<Pt> body = {{0, 128}, {40, 70}, {70, 88}, {128, 8}, {176, 70}, {200, 56}, {256, 128}};
    img.polygon(body, grey(200));
    // Shadowed right flank and a snow cap.
    img.polygon({{128, 8}, {176, 70}, {200, 56}, {256, 128}, {150, 128}, {140, 60}}, grey(160));
    img.polygon({{128, 8}, {150, 38}, {138, 34}, {128, 46}, {116, 36}, {106, 38}}, grey(255));
    img.polygon({{40, 70}, {50, 84}, {40, 80}, {32, 82}}, grey(255));
    return img;
}

Image fog() {
    // A smooth rise of density, one alpha step per row: no visible bands.
    Image img(16, 256);
    for (int y = 0; y < 256; ++y) {
        const float t = y / 255.0f;
        img.rect(0, static_cast<float>(y), 16, y + 1.0f, grey(255, static_cast<int>(255 * t * t * (3 - 2 * t))));
    }
    return img;
}

Image smoke() {
    Image img(256, 256);
    const float puffs[][3] = {{128, 150, 70}, {80, 170, 50}, {176, 172, 52}, {104, 110, 46},
                              {156, 108, 44}, {128, 80, 36}, {60, 200, 34},  {196, 204, 34}};
    for (const auto& p : puffs) img.circle(p[0], p[1], p[2], grey(150, 200));
    for (const auto& p : puffs) img.circle(p[0] - p[2] * 0.2f, p[1] - p[2] * 0.25f, p[2] * 0.7f, grey(215, 220));
    for (const auto& p : puffs) img.circle(p[0] - p[2] * 0.35f, p[1] - p[2] * 0.4f, p[2] * 0.35f, grey(245, 230));
    return img;
}

// The burst of a crash: grey smoke round a hot core, with dark shards and sparks thrown out.
Image crashPuff() {
    Image img(256, 256);
    Rng rng(91);
    for (int i = 0; i < 10; ++i) {
        const float a = rng.range(0, 6.2832f), d = rng.range(20, 70), r = rng.range(30, 48);
        img.circle(128 + d * std::cos(a), 140 + d * 0.7f * std::sin(a), r, grey(110 + rng.below(40), 190));
    }
    for (int i = 0; i < 8; ++i) {
        const float a = rng.range(0, 6.2832f), d = rng.range(10, 50), r = rng.range(18, 30);
        img.circle(128 + d * std::cos(a), 130 + d * 0.6f * std::sin(a), r, grey(190 + rng.below(40), 210));
    }
    img.circle(128, 136, 26, rgb(255, 170, 60, 230));
    img.circle(128, 136, 14, rgb(255, 240, 190, 250));
    for (int i = 0; i < 12; ++i) {
        const float a = rng.range(0, 6.2832f), d = rng.range(70, 118);
        const float x = 128 + d * std::cos(a), y = 132 + d * 0.8f * std::sin(a);
        if (i % 3 == 0) img.line(x, y, x + 8 * std::cos(a), y + 8 * std::sin(a), 3, rgb(255, 210, 80));
        else
            img.polygon(
                {{x, y}, {x + rng.range(6, 12), y + rng.range(-4, 4)}, {x + rng.range(-2, 6), y + rng.range(6, 11)}},
                grey(35));
    }
    return img;
}

Image logo(const Font& font) {
    Image mask(1024, 256);
    font.drawFit(mask, "OVERTAKE", 40, 24, 1000, 232, 220, grey(255));
    Image img(1024, 256);
    // Speed lines behind the word.
    for (int i = 0; i < 5; ++i) img.rect(0, 70.0f + i * 26, 180.0f - i * 20, 80.0f + i * 26, rgb(255, 120, 0));
    // Thick dark outline from the mask, then the word in bands of sunset colours.
    for (int y = 0; y < mask.h; ++y)
        for (int x = 0; x < mask.w; ++x) {
            const Rgba m = mask.get(x, y);
            if (!m.a) continue;
            for (int oy = -7; oy <= 7; oy += 7)
                for (int ox = -7; ox <= 9; ox += 4) img.blend(x + ox, y + oy + 4, rgb(20, 10, 40), m.a / 255.0f);
        }
    const Rgba bandsCol[] = {rgb(255, 240, 120), rgb(255, 210, 60), rgb(255, 160, 30), rgb(255, 100, 30),
                             rgb(230, 50, 60)};
    for (int y = 0; y < mask.h; ++y)
        for (int x = 0; x < mask.w; ++x) {
            const Rgba m = mask.get(x, y);
            if (!m.a) continue;
            const int band = std::min(4, std::max(0, (y - 50) / 32));
            img.blend(x, y, bandsCol[band], m.a / 255.0f);
        }
    return img;
}

// The application icon: a red racer from behind on a sunset road, square, drawn at 512
// pixels and boxed down. The maskable one (home screens cut it into a circle or a
// squircle) fills the whole square and keeps the car inside the central safe circle.
Image appIcon(int size, bool maskable = false) {
    constexpr float S = 512, k = S / 256;
    const float c = maskable ? 0.72f : 1.0f;  // content scale about the middle
    auto X = [&](float x) { return (S / 2 + (x * k - S / 2) * c); };
    auto Y = [&](float y) { return (S / 2 + (y * k - S / 2) * c); };
    Image big(512, 512, rgb(0, 0, 0, 0));
    if (maskable) big.rect(0, 0, S, S, rgb(40, 20, 90));
    else big.roundRect(0, 0, S, S, 48 * k, rgb(40, 20, 90));
    big.bands(Y(150), maskable ? S : Y(256), rgb(255, 200, 80), rgb(230, 70, 90), 5);
    big.polygon({{X(128), Y(130)},
                 {X(250) + (maskable ? S : 0), Y(256) + (maskable ? S * 0.55f : 0)},
                 {X(6) - (maskable ? S : 0), Y(256) + (maskable ? S * 0.55f : 0)}},
                grey(70));
    big.rect(X(124), Y(150), X(132), Y(170), grey(240));
    big.rect(X(123), Y(190), X(133), Y(215), grey(240));
    drawCar(big, X(56), Y(110), 144 * k * c, rgb(230, 40, 40), grey(30), rgb(255, 216, 26));
    return size == 512 ? big : big.scaled(size, size);
}

Image picture(int kind) {
    Image img(256, 128, rgb(20, 24, 48));
    switch (kind % 8) {
        case 0:
            roadScene(img, rgb(40, 90, 200), rgb(130, 200, 255), rgb(60, 90, 150), rgb(40, 150, 60), grey(80), 70);
            break;
        case 1: drawCar(img, 64, 4, 128, rgb(230, 40, 40), grey(30), rgb(255, 216, 26)); break;
        case 2: drawTrophy(img, 128, 8, 112, rgb(255, 200, 30), rgb(140, 90, 20)); break;
        case 3:
            img.fill(rgb(120, 180, 240));
            img.blit(flag(1.0f), 64, 16);
            break;
        case 4:
            img.fill(rgb(150, 190, 230));
            img.rect(0, 110, 256, 128, grey(250));
            drawSnowman(img, 128, 124, 76);
            break;
        case 5:
            img.fill(rgb(30, 30, 80));
            img.rect(0, 110, 256, 128, grey(240));
            drawIgloo(img, 128, 118, 80);
            break;
        case 6:
            roadScene(img, rgb(60, 20, 90), rgb(255, 120, 60), rgb(50, 20, 60), rgb(30, 60, 40), grey(60), 70);
            break;
        default: roadScene(img, rgb(5, 5, 25), rgb(30, 30, 70), rgb(20, 20, 40), rgb(10, 30, 20), grey(40), 70); break;
    }
    return img;
}

}  // namespace

const std::vector<WordPicture>& wordPictures() {
    static const std::vector<WordPicture> all = [] {
        std::vector<WordPicture> v;
        const Put put = [&v](std::string name, std::function<Image(const Font&)> make) {
            v.push_back({std::move(name), std::move(make), false});
        };
        // Whole screens with scenery under their words: a quarter of a second to most of one
        // each to draw in a browser, too long a stall when a screen opens. They stay files.
        const Put carried = [&v](std::string name, std::function<Image(const Font&)> make) {
            v.push_back({std::move(name), std::move(make), true});
        };
        struct Pair {
            const char* name;
            const char* en;
            const char* pt;
        };
        const Pair btns[] = {{"btn_play", "PLAY", "JOGAR"},          {"btn_options", "OPTIONS", "OPÇÕES"},
                             {"btn_credits", "CREDITS", "CRÉDITOS"}, {"btn_exit", "EXIT", "SAIR"},
                             {"btn_back", "BACK", "VOLTAR"},         {"btn_menu", "MAIN MENU", "MENU"},
                             {"btn_quit", "QUIT", "SAIR"},           {"btn_daily", "DAILY RACE", "DESAFIO"}};
        // The main menu's buttons a little wider, so DAILY RACE reads as large as the rest.
        for (const Pair& b : btns) {
            const std::string name = b.name;
            const bool menu = name == "btn_play" || name == "btn_options" || name == "btn_credits" || name == "btn_exit" ||
                              name == "btn_daily";
            buttons(put, name + "_en", b.en, menu ? 288 : 256);
            buttons(put, name + "_pt", b.pt, menu ? 288 : 256);
        }
        // Wider: its words are longer, and it is the screen's first choice.
        buttons(put, "btn_again_en", "PLAY AGAIN", 384);
        buttons(put, "btn_again_pt", "JOGAR DE NOVO", 384);
        buttons(put, "btn_kmh", "KM/H");
        buttons(put, "btn_mph", "MPH");

        const Pair words[] = {{"gui_paused", "GAME PAUSED", "JOGO PAUSADO"},
                              {"gui_music", "MUSIC VOLUME", "VOLUME DA MÚSICA"},
                              {"gui_sound", "SOUND VOLUME", "VOLUME DO SOM"},
                              {"gui_inertia", "INERTIA", "INÉRCIA"},
                              {"gui_steering", "STEERING", "DIREÇÃO"},
                              {"gui_curves", "CURVES", "CURVAS"},
                              {"gui_english", "ENGLISH", "INGLÊS"},
                              {"gui_portugues", "PORTUGUESE", "PORTUGUÊS"},
                              {"gui_resume", "RESUME", "CONTINUAR"},
                              {"gui_mainmenu", "MAIN MENU", "MENU PRINCIPAL"},
                              {"gui_quitask", "QUIT THE GAME?", "SAIR DO JOGO?"},
                              {"gui_quit", "QUIT", "SAIR"},
                              {"gui_cancel", "CANCEL", "CANCELAR"},
                              {"gui_gear", "GEAR", "MARCHA"}};
        for (const Pair& w : words) {
            put(std::string(w.name) + "_en", [=](const Font& font) { return word(font, w.en); });
            put(std::string(w.name) + "_pt", [=](const Font& font) { return word(font, w.pt); });
        }
        put("hud_cars_en", [=](const Font& font) { return hudLabel(font, "CARS"); });
        put("hud_cars_pt", [=](const Font& font) { return hudLabel(font, "CARROS"); });
        // As wide for their height as their panels in the race, each tag ending short of the
        // panel's digits.
        put("hud_day_en", [=](const Font& font) { return hudPanel(font, "DAY", true, 361, 231, 78); });
        put("hud_day_pt", [=](const Font& font) { return hudPanel(font, "DIA", true, 361, 231, 78); });
        put("hud_gear_en", [=](const Font& font) { return hudPanel(font, "GEAR", false, 512, 433); });
        put("hud_gear_pt", [=](const Font& font) { return hudPanel(font, "MARCHA", false, 512, 433); });
        carried("goal_en", [=](const Font& font) { return goalCard(font, "OVERTAKE", "150 CARS", "BEFORE THE", "DAY ENDS"); });
        carried("goal_pt", [=](const Font& font) { return goalCard(font, "ULTRAPASSE", "150 CARROS", "ANTES QUE", "O DIA ACABE"); });
        // The sign over the menu's demo race.
        put("demo_en", [=](const Font& font) { return captionBar(font, "DEMO", rgb(200, 30, 110)); });
        put("demo_pt", [=](const Font& font) { return captionBar(font, "DEMONSTRAÇÃO", rgb(200, 30, 110)); });
        // Under it, how to take the car: in the words of the input the player used last, short
        // enough to read across an upright phone.
        const Pair invites[] = {{"demo_play_keys", "PRESS ANY KEY TO PLAY", "TECLE PARA JOGAR"},
                                {"demo_play_touch", "TAP TO PLAY", "TOQUE PARA JOGAR"},
                                {"demo_play_pad", "PRESS ANY BUTTON TO PLAY", "APERTE PARA JOGAR"}};
        for (const Pair& i : invites) {
            put(std::string(i.name) + "_en", [=](const Font& font) { return plateWords(font, i.en, 56, kPlateInk); });
            put(std::string(i.name) + "_pt", [=](const Font& font) { return plateWords(font, i.pt, 56, kPlateInk); });
        }
        put("gui_kmh", [=](const Font& font) { return word(font, "KM/H"); });
        controlsHints(put);
        put("gui_mph", [=](const Font& font) { return word(font, "MPH"); });

        carried("bg_menu_en", [=](const Font& font) { return background(font, "MAIN MENU", rgb(30, 20, 90), rgb(255, 120, 60)); });
        carried("bg_menu_pt", [=](const Font& font) { return background(font, "MENU PRINCIPAL", rgb(30, 20, 90), rgb(255, 120, 60)); });
        carried("bg_board_en", [=](const Font& font) { return background(font, "TODAY'S BOARD", rgb(20, 40, 90), rgb(250, 190, 60)); });
        carried("bg_board_pt", [=](const Font& font) { return background(font, "PLACAR DO DIA", rgb(20, 40, 90), rgb(250, 190, 60)); });
        // The mark over a run shown from the board.
        put("replay_en", [=](const Font& font) { return captionBar(font, "REPLAY", rgb(30, 110, 200)); });
        put("replay_pt", [=](const Font& font) { return captionBar(font, "REPETIÇÃO", rgb(30, 110, 200)); });
        carried("bg_options_en", [=](const Font& font) { return background(font, "OPTIONS", rgb(20, 60, 140), rgb(120, 200, 255)); });
        carried("bg_options_pt", [=](const Font& font) { return background(font, "OPÇÕES", rgb(20, 60, 140), rgb(120, 200, 255)); });
        carried("bg_credits_en", [=](const Font& font) { return background(font, "CREDITS", rgb(10, 10, 40), rgb(90, 60, 160)); });
        carried("bg_credits_pt", [=](const Font& font) { return background(font, "CRÉDITOS", rgb(10, 10, 40), rgb(90, 60, 160)); });
        carried("bar_credits_en", [=](const Font& font) { return titleBar(background(font, "CREDITS", rgb(10, 10, 40), rgb(90, 60, 160))); });
        carried("bar_credits_pt", [=](const Font& font) { return titleBar(background(font, "CRÉDITOS", rgb(10, 10, 40), rgb(90, 60, 160))); });
        carried("go_bg_0", [=](const Font& font) { return background(font, "GAME OVER", rgb(60, 0, 20), rgb(230, 60, 40)); });
        carried("go_bg_1", [=](const Font& font) { return background(font, "FIM DE JOGO", rgb(60, 0, 20), rgb(230, 60, 40)); });
        carried("go_bg_2", [=](const Font& font) { return background(font, "THANKS FOR PLAYING", rgb(10, 30, 80), rgb(90, 160, 230)); });
        carried("go_bg_3", [=](const Font& font) { return background(font, "OBRIGADO POR JOGAR", rgb(10, 30, 80), rgb(90, 160, 230)); });
        // The results' rows, each under its caption; the top speed's by variant.
        put("go_maxspeed_0", [=](const Font& font) { return rowCaption(font, "TOP SPEED"); });
        put("go_maxspeed_1", [=](const Font& font) { return rowCaption(font, "VELOCIDADE"); });
        put("go_maxspeed_2", [=](const Font& font) { return rowCaption(font, "TOP SPEED"); });
        put("go_maxspeed_3", [=](const Font& font) { return rowCaption(font, "VELOCIDADE"); });
        const Pair rows[] = {{"go_row_distance", "DISTANCE", "DISTÂNCIA"},
                             {"go_row_day", "DAY REACHED", "DIA ATINGIDO"},
                             {"go_row_flags", "FLAGS", "BANDEIRAS"},
                             {"go_row_left", "CARS LEFT", "RESTANTES"}};
        for (const Pair& r : rows) {
            put(std::string(r.name) + "_en", [=](const Font& font) { return rowCaption(font, r.en, false, 768, 700); });
            put(std::string(r.name) + "_pt", [=](const Font& font) { return rowCaption(font, r.pt, false, 768, 700); });
        }
        put("go_best_en", [=](const Font& font) { return rowCaption(font, "BEST", true, 416, 408); });
        put("go_best_pt", [=](const Font& font) { return rowCaption(font, "MELHOR", true, 416, 408); });
        // Records: the main menu's best race, the game-over screen's new-record badge.
        // The menu's records: the longer caption on two lines, so neither language is cut small.
        put("rec_distance_en", [=](const Font& font) { return captionBar2(font, "BEST DISTANCE", rgb(20, 110, 60)); });
        put("rec_distance_pt", [=](const Font& font) { return captionBar2(font, "MAIOR DISTÂNCIA", rgb(20, 110, 60)); });
        put("rec_day_en", [=](const Font& font) { return captionBar(font, "HIGHEST DAY", rgb(20, 110, 60), 74); });
        put("rec_day_pt", [=](const Font& font) { return captionBar(font, "MAIOR DIA", rgb(20, 110, 60), 74); });
        put("rec_new_en", [=](const Font& font) { return newRecordBadge(font, "NEW RECORD"); });
        put("rec_new_pt", [=](const Font& font) { return newRecordBadge(font, "NOVO RECORDE"); });
        put("credits_text_en", [=](const Font& font) { return creditsText(font, false); });
        put("credits_text_pt", [=](const Font& font) { return creditsText(font, true); });
        put("logo", [=](const Font& font) { return logo(font); });
        return v;
    }();
    return all;
}

void makeTextures(const Font& font, std::vector<Texture>& out) {
    // Digits, each set in its own colour scheme.
    // The dashboard's digits sit on the panels' own dark body.
    const DigitScheme amber{kPlateBody, rgb(70, 60, 44), rgb(255, 184, 20), rgb(90, 50, 0)};
    const DigitScheme green{kPlateBody, rgb(34, 84, 52), rgb(90, 245, 120), rgb(10, 80, 30)};
    const DigitScheme dark{kPlateBody, rgb(58, 66, 92), grey(255), grey(70)};
    const DigitScheme reverse{kPlateBody, rgb(58, 66, 92), rgb(255, 70, 50), rgb(90, 20, 10)};
    const DigitScheme wheel{grey(20), grey(60), grey(250), grey(20)};
    const DigitScheme wheelUnits{grey(245), grey(160), grey(15), grey(245)};
    const DigitScheme results{rgb(14, 22, 60), rgb(50, 70, 140), rgb(255, 210, 60), rgb(10, 10, 30)};
    const DigitScheme options{rgb(8, 22, 30), rgb(20, 80, 100), rgb(60, 225, 255), rgb(0, 50, 70)};
    const DigitScheme optReverse{rgb(8, 22, 30), rgb(20, 80, 100), rgb(255, 90, 60), rgb(0, 50, 70)};
    digitSet(font, out, "dig_lar_", amber, false, false);
    digitSet(font, out, "dig_ver_", green, false, false);
    digitSet(font, out, "dig_pre_", dark, false, true, &reverse);
    digitSet(font, out, "odo_lar_", wheel, true, false);
    digitSet(font, out, "odo_pre_", wheelUnits, true, false);
    digitSet(font, out, "res_dig_", results, false, false);
    digitSet(font, out, "opt_dig_", options, false, true, &optReverse);

    add(out, "unit_kmh", unitSign(font, "km/h"));
    add(out, "unit_mph", unitSign(font, "mph"));
    add(out, "unit_km", unitSign(font, "km"));
    add(out, "unit_mi", unitSign(font, "mi"));
    add(out, "sym_car", symCar());
    add(out, "sym_trophy", symTrophy());
    add(out, "flag_a", flag(0.0f));
    add(out, "flag_b", flag(kPi));
    const char* dirs[] = {"up", "down", "left", "right"};
    for (int d = 0; d < 4; ++d) {
        add(out, std::string("arrow_") + dirs[d] + "_off", arrow(d, false));
        add(out, std::string("arrow_") + dirs[d] + "_on", arrow(d, true));
    }
    add(out, "mark_on", mark(true));
    add(out, "mark_off", mark(false));

    add(out, "hud_timebar", hudTimeBar());
    // The plates of the other panels, each at its panel's shape.
    add(out, "hud_plate", hudPlate(512, 128));
    add(out, "hud_plate_hero", hudPlate(392, 256));
    add(out, "hud_plate_odo", hudPlate(384, 128));
    add(out, "hud_accent", hudAccent(360, 128));
    add(out, "blank", Image(4, 4));
    for (int i = 0; i < 8; ++i) add(out, "credits_up_" + std::to_string(i), picture(i));
    for (int i = 0; i < 4; ++i)
        add(out, "credits_bot_" + std::to_string(i), picture(i == 0 ? 0 : i + 5 > 7 ? 3 : i + 5));
    for (const WordPicture& w : wordPictures()) add(out, w.name, w.make(font));
    add(out, "mountain", mountain());
    add(out, "fog", fog());
    add(out, "figure", figure());
    add(out, "igloo", igloo());
    add(out, "post", post());
    add(out, "crash_puff", crashPuff());
    add(out, "glow", glow());
    add(out, "lamp_pair", lampPair());
    add(out, "beam", beam());
    add(out, "smoke", smoke());
    add(out, "hud_pause", Image(16, 16, rgb(0, 0, 0, 150)));
    // The touch pause button's picture: two bars.
    {
        Image pause(64, 64);
        pause.roundRect(18, 14, 28, 50, 3, grey(255));
        pause.roundRect(36, 14, 46, 50, 3, grey(255));
        add(out, "gui_pause", pause);
    }
    add(out, "rotate_hint", rotateHint());
    add(out, "white", Image(4, 4, grey(255)));
    for (int size : {16, 32, 48, 64, 128, 192, 256, 512}) add(out, "icon_" + std::to_string(size), appIcon(size));
    add(out, "icon_maskable_512", appIcon(512, true));
    makeSceneryTextures(font, out);
}

}  // namespace ag
