// The race's scenery pictures: the sheet of roadside looks (every mood's trees, houses,
// fences, signs, poles, and the rules' posts and lamps) and the backdrop's layers.
#include "Gen.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ag {

namespace {

constexpr int kCell = 128;  // the roadside sheet's grid: 8 × 8 cells
constexpr float kTau = 6.2831853f;

// A cell block of the sheet: its left, top, width and height in pixels.
struct Box {
    float x, y, w, h;
    float cx() const { return x + w / 2; }
    float bottom() const { return y + h; }
};
// Arguments count cells, the result is in pixels: cells(2, 4, 2, 2) starts at (256, 512) and is
// 256 by 256.
Box cells(int col, int row, int w, int h) {
    return {static_cast<float>(col * kCell), static_cast<float>(row * kCell), static_cast<float>(w * kCell),
            static_cast<float>(h * kCell)};
}

// A factor above 1 lightens. The clamp matters because rgb() narrows to a byte: 240 × 1.18 = 283
// would wrap to 27 instead of stopping at 255. Alpha is kept.
Rgba shade(Rgba c, float k) {
    auto f = [&](int v) { return std::clamp(static_cast<int>(std::lround(v * k)), 0, 255); };
    return rgb(f(c.r), f(c.g), f(c.b), c.a);
}

void roundTree(Image& img, Box b, Rgba leaf, Rgba trunk) {
    const float cx = b.cx(), base = b.bottom() - 2;
    img.rect(cx - 7, base - 90, cx + 7, base, trunk);
    img.rect(cx - 7, base - 90, cx - 2, base, shade(trunk, 0.75f));
    // Each row is an offset from the centre, a height above the base and a radius. The widest
    // reach is 26 + 36 = 62 of the 64 pixels beside the centre; drawing is not clipped to the box,
    // so bigger blobs would spill into the next cell.
    const float blobs[][3] = {{0, 150, 44}, {-26, 118, 34}, {26, 114, 36}, {-10, 196, 34}, {14, 176, 32}};
    // The dark, plain and light passes each go over all the blobs before the next begins. Done
    // blob by blob, a later blob's dark disc would cover its neighbour's lit part. The lighter
    // discs shift up and left, leaving the shade at the lower right.
    for (const auto& p : blobs) img.circle(cx + p[0], base - p[1], p[2], shade(leaf, 0.78f));
    for (const auto& p : blobs) img.circle(cx + p[0] - p[2] * 0.18f, base - p[1] - p[2] * 0.18f, p[2] * 0.8f, leaf);
    for (const auto& p : blobs)
        img.circle(cx + p[0] - p[2] * 0.35f, base - p[1] - p[2] * 0.4f, p[2] * 0.3f, shade(leaf, 1.18f));
}

void pine(Image& img, Box b, Rgba leaf, Rgba trunk, bool snow) {
    const float cx = b.cx(), base = b.bottom() - 2;
    img.rect(cx - 6, base - 40, cx + 6, base, trunk);
    for (int t = 0; t < 4; ++t) {
        // Tiers are drawn from the bottom up. Each is 86 high but starts only 52 above the last,
        // so it covers the lower one's tip; the half widths run 56, 45, 34, 23.
        const float y0 = base - 30 - t * 52, half = 56 - t * 11;
        img.polygon({{cx - half, y0}, {cx, y0 - 86}, {cx + half, y0}}, shade(leaf, 0.8f));
        img.polygon({{cx - half, y0}, {cx, y0 - 86}, {cx - 4, y0}}, leaf);
        if (snow) {
            // The cap follows the tier's slopes: 40 pixels up its 86, the half width is 46 / 86 =
            // 0.53 of the full one, close to the 0.55 used. The fourth point lifts the middle of
            // the lower edge by 8 pixels.
            img.polygon({{cx - half * 0.55f, y0 - 40}, {cx, y0 - 86}, {cx + half * 0.55f, y0 - 40}, {cx, y0 - 48}},
                        grey(250));
            img.rect(cx - half, y0 - 7, cx + half, y0, grey(245));
        }
    }
}

void house(Image& img, Box b, Rgba wall, Rgba roof, Rgba window, bool snowRoof, bool lit) {
    const float x0 = b.x + 22, x1 = b.x + b.w - 22, base = b.bottom() - 2, top = base - 128;
    img.rect(x0, top, x1, base, wall);
    img.rect(x1 - 40, top, x1, base, shade(wall, 0.82f));
    img.polygon({{x0 - 14, top + 2}, {b.cx(), top - 92}, {x1 + 14, top + 2}}, roof);
    img.polygon({{b.cx(), top - 92}, {x1 + 14, top + 2}, {b.cx() + 20, top + 2}}, shade(roof, 0.8f));
    if (snowRoof) {
        // The last point lies 22 pixels under the ridge, so the snow is thickest there and thins
        // to nothing at the eaves, with the roof showing below it.
        img.polygon({{x0 - 14, top + 2}, {b.cx(), top - 92}, {x1 + 14, top + 2}, {b.cx(), top - 70}}, grey(250));
    }
    img.rect(x1 - 58, top - 74, x1 - 40, top - 30, shade(wall, 0.6f));  // chimney
    const Rgba frame = shade(wall, 0.55f);
    // In a two-cell box the second frame ends 137 pixels from x0 and the door begins at 142, so
    // moving either one sideways can make them collide.
    for (float wx : {x0 + 22, x0 + 100}) {
        img.rect(wx - 3, top + 28, wx + 37, top + 72, frame);
        img.rect(wx, top + 31, wx + 34, top + 69, window);
        // Only unlit windows get the middle bar; lit ones stay a plain glowing pane, and the door
        // then takes a darker window colour instead of the roof's.
        if (!lit) img.rect(wx + 15, top + 31, wx + 19, top + 69, frame);
    }
    img.rect(x1 - 70, base - 70, x1 - 34, base, lit ? shade(window, 0.7f) : shade(roof, 0.6f));
}

void fence(Image& img, Box b, Rgba wood, bool slats) {
    const float base = b.bottom() - 4;
    if (slats) {  // a snow fence: close orange slats on two wires
        // Slats 8 wide every 14 pixels leave gaps of 6. The wires come afterwards so that they
        // cross in front of the slats.
        for (float x = b.x + 6; x < b.x + b.w - 6; x += 14) img.rect(x, base - 78, x + 8, base, wood);
        img.rect(b.x + 4, base - 64, b.x + b.w - 4, base - 60, grey(60));
        img.rect(b.x + 4, base - 22, b.x + b.w - 4, base - 18, grey(60));
        return;
    }
    for (float y : {base - 70, base - 36}) {
        img.rect(b.x + 4, y, b.x + b.w - 4, y + 12, wood);
        img.rect(b.x + 4, y + 9, b.x + b.w - 4, y + 12, shade(wood, 0.7f));
    }
    // In a two-cell box the posts start at 10, 70, 130 and 190. They are drawn after the rails and
    // so stand in front of them.
    for (float x = b.x + 10; x < b.x + b.w - 8; x += 60) {
        img.rect(x, base - 92, x + 14, base, shade(wood, 0.85f));
        img.polygon({{x, base - 92}, {x + 7, base - 102}, {x + 14, base - 92}}, shade(wood, 0.85f));
    }
}

void bandedPole(Image& img, Box b, Rgba a, Rgba c, float width, bool reflector) {
    const float cx = b.cx(), base = b.bottom() - 2, top = b.y + 40;
    for (int k = 0; k < 8; ++k) {
        // Both edges come from the same formula, so one band ends where the next begins. A
        // two-cell box gives 214 / 8 = 26.75 pixels a band, the top one in colour a, which the cap
        // repeats.
        const float y0 = top + (base - top) * k / 8.0f, y1 = top + (base - top) * (k + 1) / 8.0f;
        img.rect(cx - width / 2, y0, cx + width / 2, y1, k % 2 ? c : a);
    }
    img.roundRect(cx - width / 2 - 2, top - 10, cx + width / 2 + 2, top + 4, 5, a);
    if (reflector) {
        img.circle(cx, top + 24, width * 0.5f, rgb(255, 60, 40));
        img.circle(cx, top + 24, width * 0.25f, rgb(255, 210, 190));
    }
}

void telegraphPole(Image& img, Box b, Rgba wood) {
    const float cx = b.cx(), base = b.bottom() - 2, top = b.y + 24;
    img.rect(cx - 6, top, cx + 6, base, wood);
    img.rect(cx - 6, top, cx - 2, base, shade(wood, 0.7f));
    for (float y : {top + 14, top + 44}) {
        img.rect(cx - 52, y, cx + 52, y + 8, shade(wood, 0.85f));
        // The outer insulators reach 49 pixels from the centre, inside the arm's 52, and their
        // feet rest on the arm's top edge y.
        for (float ix : {-46.0f, -22.0f, 22.0f, 46.0f}) img.rect(cx + ix - 3, y - 9, cx + ix + 3, y, grey(230));
    }
}

void billboard(Image& img, Box b, Rgba panel, Rgba stripe) {
    const float x0 = b.x + 10, x1 = b.x + b.w - 10, top = b.y + 40, bot = b.y + 170;
    for (float lx : {x0 + 40, x1 - 52}) img.rect(lx, bot, lx + 12, b.bottom() - 2, grey(70));
    // The frame reaches 6 pixels below the panel and covers the tops of the legs, so it has to
    // follow them.
    img.rect(x0 - 6, top - 6, x1 + 6, bot + 6, grey(50));
    img.rect(x0, top, x1, bot, panel);
    for (int k = 0; k < 4; ++k) {
        // Each stripe is 18 wide and leans 40 to the right on its way up; steps of 34 leave 16
        // between them. The last one runs under the car, which is therefore drawn later.
        const float sx = x0 + 20 + k * 34;
        img.polygon({{sx, bot}, {sx + 40, top}, {sx + 58, top}, {sx + 18, bot}}, stripe);
    }
    // A racing car seen from behind: the game's own advert.
    const float cx = x1 - 52, cy = bot - 46;
    img.rect(cx - 34, cy - 34, cx + 34, cy - 24, grey(30));
    img.rect(cx - 20, cy - 24, cx + 20, cy + 6, rgb(220, 30, 30));
    img.rect(cx - 40, cy - 6, cx - 22, cy + 22, grey(25));
    img.rect(cx + 22, cy - 6, cx + 40, cy + 22, grey(25));
}

void chevron(Image& img, Box b) {
    const float x0 = b.x + 14, x1 = b.x + b.w - 14, top = b.y + 14, bot = b.y + 86;
    img.rect(b.cx() - 5, bot, b.cx() + 5, b.bottom() - 2, grey(90));
    img.rect(x0, top, x1, bot, grey(20));
    img.rect(x0 + 4, top + 4, x1 - 4, bot - 4, rgb(255, 205, 30));
    for (int k = 0; k < 3; ++k) {
        const float x = x0 + 16 + k * 28;
        // The points go round one arrow aimed right, 10 thick and 26 wide, on a step of 28. The
        // outline is concave at the tail, which polygon()'s even-odd test handles.
        img.polygon({{x, top + 10},
                     {x + 16, (top + bot) / 2},
                     {x, bot - 10},
                     {x + 10, bot - 10},
                     {x + 26, (top + bot) / 2},
                     {x + 10, top + 10}},
                    grey(20));
    }
}

void litLamp(Image& img, Box b) {
    const float cx = b.cx(), base = b.bottom() - 2, head = b.y + 60;
    for (int y = static_cast<int>(b.y); y < static_cast<int>(b.y + 150); ++y)
        for (int x = static_cast<int>(b.x); x < static_cast<int>(b.x + b.w); ++x) {
            // Distance is measured from the pixel's centre in units of 60 pixels. The glow falls
            // off as a square, from 0.7 at the head through 0.175 at 30 pixels to nothing at 60.
            // It is painted first so the pole and head stay crisp over it.
            const float dx = (x + 0.5f - cx) / 60, dy = (y + 0.5f - head) / 60;
            const float r = std::sqrt(dx * dx + dy * dy);
            if (r < 1) img.blend(x, y, rgb(255, 220, 140), (1 - r) * (1 - r) * 0.7f);
        }
    img.rect(cx - 4, head, cx + 4, base, grey(45));
    img.roundRect(cx - 22, head - 10, cx + 22, head + 4, 5, grey(30));
    img.roundRect(cx - 18, head, cx + 18, head + 8, 3, rgb(255, 246, 210));
}

void postPicture(Image& img, Box b) {  // the rules' road-edge post
    const float x0 = b.cx() - 20, x1 = b.cx() + 20, top = b.y + 8;
    img.roundRect(x0, top, x1, b.bottom(), 8, grey(245));
    img.rect(x0, top + 32, x1, top + 72, rgb(230, 30, 30));
    img.rect(x0, top + 80, x1, top + 96, grey(20));
    // The grey foot spans the full width of the bottom 40 rows, so it squares off the rounded
    // lower corners of the white post.
    img.rect(x0, b.bottom() - 40, x1, b.bottom(), grey(150));
}

void lampPicture(Image& img, Box b) {  // the rules' roadside lamp
    const float cx = b.cx();
    img.rect(cx - 3, b.y + 30, cx + 3, b.bottom(), grey(120));
    img.rect(cx - 2, b.y + 30, cx, b.bottom(), grey(175));
    img.roundRect(cx - 24, b.y + 14, cx + 24, b.y + 30, 5, grey(70));
    // The light overlaps the housing's lower 6 rows and hangs 2 below it, so it must be drawn
    // after the housing.
    img.roundRect(cx - 20, b.y + 24, cx + 20, b.y + 32, 3, rgb(255, 236, 170));
    img.rect(cx - 10, b.bottom() - 12, cx + 10, b.bottom(), grey(90));
}

Image roadsideSheet() {
    // The sheet is 1024 by 1024 and starts fully transparent, the constructor's default fill. Each
    // mood below owns two rows of cells, and no two blocks overlap.
    Image img(8 * kCell, 8 * kCell);
    const Rgba green = rgb(60, 150, 60), pineGreen = rgb(30, 100, 60), trunk = rgb(110, 72, 40);
    // Day.
    roundTree(img, cells(0, 0, 1, 2), green, trunk);
    pine(img, cells(1, 0, 1, 2), pineGreen, trunk, false);
    house(img, cells(2, 0, 2, 2), rgb(240, 228, 200), rgb(190, 50, 40), rgb(140, 190, 230), false, false);
    fence(img, cells(4, 0, 2, 1), rgb(170, 120, 70), false);
    postPicture(img, cells(6, 0, 1, 2));
    lampPicture(img, cells(7, 0, 1, 2));
    // Snow.
    pine(img, cells(0, 2, 1, 2), rgb(40, 90, 70), trunk, true);
    bandedPole(img, cells(1, 2, 1, 2), rgb(225, 30, 30), grey(245), 16, false);
    house(img, cells(2, 2, 2, 2), rgb(150, 95, 55), rgb(120, 60, 40), rgb(255, 220, 130), true, false);
    fence(img, cells(4, 2, 2, 1), rgb(250, 120, 20), true);
    // Evening.
    roundTree(img, cells(0, 4, 1, 2), rgb(215, 120, 40), rgb(90, 60, 40));
    telegraphPole(img, cells(1, 4, 1, 2), rgb(95, 70, 50));
    billboard(img, cells(2, 4, 2, 2), rgb(40, 160, 200), grey(245));
    chevron(img, cells(4, 4, 1, 1));
    // Night.
    litLamp(img, cells(0, 6, 1, 2));
    bandedPole(img, cells(1, 6, 1, 2), grey(40), grey(70), 16, true);
    house(img, cells(2, 6, 2, 2), rgb(40, 44, 70), rgb(25, 28, 50), rgb(255, 210, 110), false, true);
    pine(img, cells(4, 6, 1, 2), rgb(20, 40, 50), rgb(30, 30, 40), false);
    return img;
}

// Sum of sines whose periods divide the width, so a layer repeats exactly.
float wave(float x, float period, const float* amps, int n, float phase) {
    float v = 0;
    // amps[k] weighs the sine that fits k + 1 whole times into the period. The phase is scaled by
    // k + 1 too, so a different phase slides the whole curve sideways without changing its shape.
    for (int k = 0; k < n; ++k) v += amps[k] * std::sin(kTau * (k + 1) * x / period + phase * (k + 1) * 1.7f);
    return v;
}

// The sky's far layer: clouds on the plain sky (greyscale, tinted by the phase's sky colour).
Image skyClouds() {
    const int W = 1024, H = 256;
    const float P = W - 1;  // column 0 and column W-1 are the same, so the strip tiles
    Image img(W, H, grey(255));
    Rng rng(7);
    for (int c = 0; c < 6; ++c) {
        // Each cloud's centre stays in its own sixth of the strip, between 0.1 and 0.6 of the way
        // across, so cloud 2 falls from about 358 to 443. Neighbouring centres are thus at least
        // 85 pixels apart.
        const float cx = P * (c + rng.range(0.1f, 0.6f)) / 6, cy = rng.range(40, 100), r = rng.range(14, 22);
        const Rgba col = grey(c % 2 ? 236 : 228);
        // Each cloud is drawn three times, one period apart, so a part cut off at one side edge
        // reappears at the other.
        for (float shift : {-P, 0.0f, P}) {
            const float x = cx + shift;
            img.roundRect(x - 3.2f * r, cy, x + 3.2f * r, cy + r * 0.9f, r * 0.45f, col);
            img.circle(x - 1.3f * r, cy + 0.1f * r, r * 0.9f, col);
            img.circle(x + 0.3f * r, cy - 0.3f * r, r * 1.2f, col);
            img.circle(x + 1.8f * r, cy + 0.2f * r, r * 0.8f, col);
        }
    }
    // The two edge columns should already agree up to float rounding; the copy makes them
    // identical.
    for (int y = 0; y < H; ++y) img.set(W - 1, y, img.get(0, y));
    return img;
}

// The two middle layers, one above the other: far hills (top half), and a town before the
// near hills (bottom half). Greyscale with alpha, each half tiling across.
Image backdropLayersWhole() {
    const int W = 1024, H = 256;
    const float P = W - 1;
    Image img(W, 2 * H);
    // Only the 4th, 6th, 9th and 12th harmonics are used. Their weights sum to 1.25, so the wave
    // stays within ±1.25 and far between about 152.8 and 185.3.
    const float hillA[] = {0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.35f, 0.0f, 0.0f, 0.25f, 0.0f, 0.0f, 0.15f};
    std::vector<float> nearH(W);
    for (int x = 0; x < W; ++x) {
        const float fx = static_cast<float>(x);
        const float far = 182 - 26 * (0.5f + 0.5f * wave(fx, P, hillA, 12, 0.9f));
        nearH[x] = H + 214 - 18 * (0.5f + 0.5f * wave(fx, P, hillA, 12, 4.2f));
        for (int y = static_cast<int>(far); y < H; ++y) img.set(x, y, grey(200));
        // The coverage of the hill's top pixel, so the outline is smooth.
        const float fr = far - std::floor(far);
        // Must come after the solid fill, and through set(), since blending over an opaque pixel
        // would leave it opaque. With far = 170.25, row 170 gets alpha 191 and the rows below stay
        // solid.
        img.set(x, static_cast<int>(far), grey(200, static_cast<int>(255 * (1 - fr))));
    }
    // A distant town: flat-topped blocks on a grid of 33 columns that divides the period.
    const int cell = 31;
    for (int b = 0; b < static_cast<int>(P) / cell; ++b) {
        // A fixed scramble of the column number, so the town is the same on every run. Only k = 0,
        // 3, 6, 9 and 12 build, 5 columns in every 13. k also sets the width, 12 to 24 pixels,
        // which always leaves a gap before the next column.
        const int k = (b * 7919 + 3) % 13;
        if (k % 3 != 0) continue;
        const int x0 = b * cell + 4, x1 = b * cell + 4 + 12 + k;
        float base = 1e9f;
        // The smallest y is the highest hill point under the block, so the roof clears the hill by
        // at least 10 pixels along its whole width, and by 34 when k is 12.
        for (int x = x0; x < x1; ++x) base = std::min(base, nearH[x % W]);
        const int top = static_cast<int>(base) - 10 - k * 2;
        for (int x = x0; x < x1; ++x)
            for (int y = top; y < 2 * H; ++y) img.set(x % W, y, grey(165));
        // Windows are 2 by 2 on whole pixels, so they come out sharp. They stop short of the hill
        // line: one row when k is 0, five when k is 12.
        for (int wy = top + 4; wy < static_cast<int>(base) - 2; wy += 6)
            for (int wx = x0 + 2; wx + 2 < x1; wx += 5)
                img.rect(static_cast<float>(wx), static_cast<float>(wy), wx + 2.0f, wy + 2.0f, grey(215));
    }
    // Same grey as the blocks, so town and near hills merge into one silhouette. This outline
    // steps in whole pixels, unlike the far hills'.
    for (int x = 0; x < W; ++x)
        for (int y = static_cast<int>(nearH[x]); y < 2 * H; ++y) img.set(x, y, grey(165));
    for (int y = 0; y < 2 * H; ++y) img.set(W - 1, y, img.get(0, y));
    return img;
}

// The layers as drawn: each half cut to the rows that hold something and that the ground
// does not hide (in the race, rows from 218 down lie behind the ground's far edge), so no
// blended pixel is spent on nothing. The race's tiles are sized to these rows
// (scenes/race/scenery.json: 0.078125 units a row); rows above a cut must be empty.
// The hills are solid from row 183 down: that part is drawn as a plain grey quad, opaque
// and without a texture fetch (backdrop_hills_body); the race's hill tiles stop above it.
constexpr int kHillsTop = 155, kHillsSolid = 183, kTownTop = 167, kLayersBottom = 220;

Image backdropLayers() {
    const Image whole = backdropLayersWhole();
    const int half = whole.h / 2;
    // 220 - 155 = 65 rows of hills and 220 - 167 = 53 of town, 118 in all.
    const int hills = kLayersBottom - kHillsTop, town = kLayersBottom - kTownTop;
    // The sines alone could dip to row 185, below kHillsSolid, so the finished picture is tested
    // instead. A change to the hills that breaks the rule stops the generator here.
    for (int y = kHillsSolid; y < kLayersBottom; ++y)
        for (int x = 0; x < whole.w; ++x)
            if (whole.get(x, y).r != 200 || whole.get(x, y).a != 255) {
                std::fprintf(stderr, "assetgen: backdrop_layers: the hills are not solid grey at row %d\n", y);
                std::exit(1);
            }
    Image img(whole.w, hills + town);
    for (int y = 0; y < whole.h; ++y) {
        const int row = y % half, top = y < half ? kHillsTop : kTownTop;
        // Row 160 of the upper half goes to 5. Row 426 is row 170 of the lower half and goes to 65
        // + 3 = 68. A row outside the cuts gets -1 and is dropped, but one above its cut that
        // holds any alpha ends the run.
        const int to = row < top || row >= kLayersBottom ? -1 : (y < half ? 0 : hills) + row - top;
        for (int x = 0; x < whole.w; ++x) {
            if (to >= 0) img.set(x, to, whole.get(x, y));
            else if (row < top && whole.get(x, y).a) {
                std::fprintf(stderr, "assetgen: backdrop_layers: the cut at row %d goes through the picture\n", top);
                std::exit(1);
            }
        }
    }
    return img;
}

// The new day's card: a plate, and its words and digits each a picture of one line's
// height (the race lays "DAY 2" and "150 CARS" out from them), white with a dark outline.
constexpr int kLine = 160, kCardCap = 110;

Image cardWord(const Font& font, const std::string& text) {
    // capHeight(1) is the capital height at size 1, so this is the size at which capitals stand
    // 110 pixels high; a ratio of 0.7 would give about 157.
    const float px = kCardCap / font.capHeight(1);
    const float outline = 5;
    // 5 pixels of outline and 4 spare on each side add up to the 18, and the text therefore starts
    // at x = 9.
    const int w = static_cast<int>(std::ceil(font.width(text, px) + 2 * outline + 8));
    Image img(w, kLine);
    // The baseline is at 135, so capitals fill rows 25 to 135 and leave 25 above and below for the
    // outline.
    const float base = (kLine + kCardCap) / 2.0f;
    // The outline is 16 dark copies set round a circle of 5 pixels, under 2 pixels apart, so they
    // read as one edge. The bright copy must come last to cover their middles.
    for (int k = 0; k < 16; ++k) {
        const float t = kTau * k / 16;
        font.draw(img, text, 4 + outline + outline * std::cos(t), base + outline * std::sin(t), px, rgb(10, 14, 30));
    }
    font.draw(img, text, 4 + outline, base, px, grey(255));
    img.textCap = font.capHeight(px);
    return img;
}

// d must be 0 to 9, as it is added to '0'. Each digit is centred in the same 100 pixels, so one
// can replace another without moving the layout; up to 90 wide, its outline fits whole.
Image cardDigit(const Font& font, int d) {
    const std::string text(1, static_cast<char>('0' + d));
    const float px = kCardCap / font.capHeight(1);
    Image img(100, kLine);
    const float x = (100 - font.width(text, px)) / 2, base = (kLine + kCardCap) / 2.0f;
    for (int k = 0; k < 16; ++k) {
        const float t = kTau * k / 16;
        font.draw(img, text, x + 5 * std::cos(t), base + 5 * std::sin(t), px, rgb(10, 14, 30));
    }
    font.draw(img, text, x, base, px, rgb(255, 210, 60));
    img.textCap = font.capHeight(px);
    return img;
}

Image cardPlate() {
    Image img(512, 256);
    img.roundRect(0, 0, 512, 256, 40, rgb(10, 14, 30, 200));
    img.roundRect(8, 8, 504, 248, 34, rgb(255, 200, 40, 255));
    // Blended at alpha 235 over the opaque gold, the centre ends up opaque too, about (35, 34,
    // 40), with only a trace of gold in it. The gold stays visible as an 8 pixel border.
    img.roundRect(16, 16, 496, 240, 28, rgb(16, 20, 40, 235));
    return img;
}

}  // namespace

void makeSceneryTextures(const Font& font, std::vector<Texture>& out) {
    out.push_back({"daycard_plate", cardPlate()});
    out.push_back({"daycard_day_en", cardWord(font, "DAY")});
    out.push_back({"daycard_day_pt", cardWord(font, "DIA")});
    out.push_back({"daycard_cars_en", cardWord(font, "CARS")});
    out.push_back({"daycard_cars_pt", cardWord(font, "CARROS")});
    for (int d = 0; d < 10; ++d) out.push_back({"daycard_dig_" + std::to_string(d), cardDigit(font, d)});
    out.push_back({"roadside", roadsideSheet()});
    out.push_back({"backdrop", skyClouds()});
    out.push_back({"backdrop_layers", backdropLayers()});
    // This grey has to equal that of the far hills, which backdropLayers() checks as 200; change
    // one and the other two must follow, or the join will show.
    out.push_back({"backdrop_hills_body", Image(4, 4, grey(200))});
}

}  // namespace ag
