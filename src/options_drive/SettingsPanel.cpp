#include "options_drive/SettingsPanel.hpp"

#include "platform/Assets.hpp"
#include "platform/Gui.hpp"
#include "platform/GuiFit.hpp"

#include <algorithm>

namespace {

ot::Texture* sized(ot::Texture* t) {
    if (t && t->width <= 0 && !t->path.empty() && !t->probed) t->probe();
    return t;
}

float widthAt(const ot::Texture* t, float h) {
    return t && t->width > 0 && t->height > 0 ? h * static_cast<float>(t->width) / static_cast<float>(t->height)
                                              : h * 4;
}

// The height that gives a word picture capitals of cap pixels.
float heightFor(const ot::Texture* t, float cap) {
    return t && t->textCap > 0 && t->height > 0 ? cap * static_cast<float>(t->height) / t->textCap : cap * 1.6f;
}

struct Sizes {
    float row, gap, wordH, captionW, listW;
    bool beside;
};

// Lays the rows from y = 0 down; returns the list's height.
float lay(SettingsCard& c, const ot::Gui& g, const SettingsWords& w, const Sizes& z, float x) {
    float y = 0;
    auto slider = [&](ot::Rect& label, ot::Rect& control, ot::Texture* word) {
        if (z.beside) {
            label = {x, y + (z.row - z.wordH) * 0.5f, widthAt(word, z.wordH), z.wordH};
            control = {x + z.captionW + z.gap, y, z.listW - z.captionW - z.gap, z.row};
            y += z.row + z.gap;
        } else {
            label = {x, y, std::min(widthAt(word, z.wordH), z.listW), z.wordH};
            control = {x, y + z.wordH, z.listW, z.row};
            y += z.wordH + z.row + z.gap;
        }
    };
    const float box = g.tickBoxSize(z.row), pad = 4 * g.scale();
    auto toggleW = [&](ot::Texture* word) { return std::min(z.listW, box + pad + widthAt(word, z.wordH)); };
    slider(c.musicLabel, c.musicSlider, w.music);
    slider(c.soundLabel, c.soundSlider, w.sound);
    slider(c.curvesLabel, c.curvesSlider, w.curves);
    c.autoCurves = {x, y, std::min(z.listW, box + 2 * g.scale() + w.autoCurvesWidth), z.row};
    // Tilt steering (where there is a sensor) beside auto curves when the row holds both,
    // else in a row of its own under it.
    c.tilt = {};
    if (w.tiltWidth > 0) {
        const float tw = std::min(z.listW, box + 2 * g.scale() + w.tiltWidth);
        if (c.autoCurves.w + z.gap * 3 + tw <= z.listW) {
            c.tilt = {x + c.autoCurves.w + z.gap * 3, y, tw, z.row};
        } else {
            y += z.row + z.gap;
            c.tilt = {x, y, tw, z.row};
        }
    }
    y += z.row + z.gap;
    // The two languages side by side when the row holds both, else one under the other.
    const float en = toggleW(w.english), pt = toggleW(w.portugues);
    c.english = {x, y, en, z.row};
    if (en + z.gap * 3 + pt <= z.listW) {
        c.portugues = {x + en + z.gap * 3, y, pt, z.row};
    } else {
        y += z.row + z.gap;
        c.portugues = {x, y, pt, z.row};
    }
    y += z.row + z.gap;
    slider(c.inertiaLabel, c.inertiaSlider, w.inertia);
    slider(c.steeringLabel, c.steeringSlider, w.steering);
    return y - z.gap;
}

}  // namespace

SettingsCard settingsCard(const ot::Gui& g, ot::Rect area, const SettingsWords& words) {
    SettingsCard c;
    c.area = area;
    const float finger = g.fingerPx(), cap = g.mm(ot::kCapitalMm);
    ot::Texture* const captions[] = {sized(words.music), sized(words.sound), sized(words.curves), sized(words.inertia),
                                     sized(words.steering)};
    sized(words.english);
    sized(words.portugues);
    Sizes z{};
    // A finger's row, a little more where the screen has room.
    z.row =
        std::max(finger, std::min(static_cast<float>(g.screenWidth()), static_cast<float>(g.screenHeight())) * 0.06f);
    z.gap = std::max(g.mm(1), z.row * 0.12f);
    // Every caption's capitals of one size: the GUI's own words' size, and never under the
    // reading size.
    z.wordH = heightFor(captions[0], cap * 1.01f);
    z.captionW = 0;
    for (ot::Texture* t : captions) z.captionW = std::max(z.captionW, widthAt(t, z.wordH));
    // With the scroll bar only when the list does not fit without it.
    for (int withBar = 0; withBar < 2; ++withBar) {
        z.listW = area.w - (withBar ? finger + z.gap : 0);
        z.beside = z.captionW + z.gap + std::max(finger * 3, z.listW * 0.4f) <= z.listW;
        c.listHeight = lay(c, g, words, z, area.x);
        if (c.listHeight <= area.h + 0.5f) {
            c.scrollBar = {};
            break;
        }
        c.scrollBar = {area.x + area.w - finger, area.y, finger, area.h};
    }
    c.wordHeight = z.wordH;
    return c;
}
