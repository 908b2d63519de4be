#include "screens/TelaPauseGame.hpp"

#include "cars/CarBehaviour.hpp"
#include "platform/Engine.hpp"
#include "platform/Gui.hpp"
#include "platform/GuiFit.hpp"
#include "platform/Input.hpp"
#include "screens/TelaOptions.hpp"
#include "state/GameControles.hpp"
#include "state/Guardados.hpp"
#include "state/Recordes.hpp"
#include "track/PistaLines.hpp"

#include <algorithm>
#include <array>

OT_COMPONENT(TelaPauseGame)

namespace {

ot::Texture* pick(const std::vector<ot::Texture*>& t, int i) {
    return (i >= 0 && static_cast<size_t>(i) < t.size()) ? t[static_cast<size_t>(i)] : nullptr;
}

}  // namespace

TelaPauseGame::Layout TelaPauseGame::layout(int width, int height) {
    Layout L{};
    L.hw = static_cast<float>(width / 2);
    L.hh = static_cast<float>(height / 2);
    L.a = L.hw * 0.25f;
    L.b = L.hw * 0.125f;
    L.full = L.b + L.hw * 0.5f + L.a;
    L.x0 = L.hw / 12.0f;
    L.lw = L.a + L.b;
    L.sw = L.full - L.b;
    L.s6 = L.hh / 6.0f;
    L.m = L.hh - L.s6;
    L.bw = L.a + L.hw * 0.0625f;
    L.bh = L.hh * 0.125f + L.hh * 0.0625f;
    L.iw = L.hw / 10.0f;
    L.ih = L.hh / 10.0f + L.hh * 0.0625f;
    return L;
}

void TelaPauseGame::update() {
    inerFator = GameControles::inerFator;
    desFator = GameControles::desFator;
    soundVol = GameControles::soundVol;
    musicVol = GameControles::musicVol;
    pausedBefore_ = GameControles::gamePausado;
    // Escape only pauses; the panel's resume button (or the pad's Start) is the way back.
    if (input().keyUp(ot::Key::Escape)) GameControles::gamePausado = true;
    // A running race has no use for the mouse: its cursor may hide once the mouse rests.
    if (!GameControles::gamePausado) engine().pointerUnused();
}

// Arrows or the d-pad move through the panel, Left and Right change a slider, Enter or
// pad A presses.
ot::GuiNav TelaPauseGame::keys() const {
    const ot::Input& in = input();
    ot::GuiNav nav;
    nav.prev = in.keyDown(ot::Key::Up) || in.physicalDown(ot::Key::PadUp);
    nav.next = in.keyDown(ot::Key::Down) || in.physicalDown(ot::Key::PadDown);
    nav.dec = in.key(ot::Key::Left) || in.physicalKey(ot::Key::PadLeft);
    nav.inc = in.key(ot::Key::Right) || in.physicalKey(ot::Key::PadRight);
    nav.activate = in.keyDown(ot::Key::Return) || in.physicalDown(ot::Key::PadA);
    return nav;
}

void TelaPauseGame::onGui() {
    if (!GameControles::gamePausado) return;
    ot::Gui& g = gui();
    const int W = g.screenWidth();
    const Layout L = layout(W, g.screenHeight());
    const float hw = L.hw, hh = L.hh, a = L.a, b = L.b;
    const bool kmh = TelaOptions::Kmh;
    const int lNext = GameControles::Ingles ? 0 : 1;  // the two buttons below use it already

    // The rectangles first, fitted together to the screen's density; then the controls.
    const float m = L.m, s6 = L.s6, x0 = L.x0, lw = L.lw, sw = L.sw;
    using K = ot::FitItem;
    std::array<ot::FitItem, 15> f{{
        {K::Label, {hw - a, hh * 0.125f, L.full, 80}, pick(labGamePaused, l)},
        {K::Label, {hw + b, hh - hh * 0.25f, L.iw, L.ih}, kmh ? labSelect : labNoSelect},
        {K::Label, {hw + b, hh, L.iw, L.ih}, kmh ? labNoSelect : labSelect},
        {K::Button, {hw + a, hh - hh * 0.25f, L.bw, L.bh}, btnKmh},
        {K::Button, {hw + a, hh, L.bw, L.bh}, btnMph},
        {K::Label, {x0, m - s6 - hh / 10.0f, lw, 50}, pick(labMusicVol, l)},
        {K::Slider, {b, m - s6, sw, 50}},
        {K::Label, {x0, m - hh / 10.0f, lw, 50}, pick(labSoundVol, l)},
        {K::Slider, {b, m, sw, 40}},
        {K::Label, {x0, hh + hh * 0.0625f, lw, 36}, pick(labInercia, l)},
        {K::Slider, {b, hh + s6, sw, 40}},
        {K::Label, {x0, hh / 13.0f + (hh + s6), lw, 50}, pick(labDirecao, l)},
        {K::Slider, {b, s6 + (hh + s6), sw, 40}},
        {K::Button, {static_cast<float>(W) - a - b, hh * 0.25f, L.bw, L.bh}, pick(btnBack, lNext)},
        {K::Button, {b, hh * 0.25f, L.bw, L.bh}, pick(btnMain, lNext)},
    }};
    if (ot::fallsShort(g, &f[5], 8)) {
        // A dense screen: the sliders with their captions go down the left side as a
        // column (or two) below the main-menu button; the rest grows where it stands.
        ot::fitToDensity(g, f.data(), 5);
        ot::fitToDensity(g, &f[13], 2);
        ot::Rect& menu = f[14].rect;
        const float gap = g.mm(1.5f);
        // On a short screen the two buttons at the top move up to its edge, as far as the
        // column needs.
        const float need = ot::stackHeight(g, &f[5], 4);
        const float room = static_cast<float>(g.screenHeight()) - gap - (menu.y + menu.h + gap);
        const float lift = std::clamp(need - room, 0.0f, std::max(0.0f, menu.y - gap));
        menu.y -= lift;
        f[13].rect.y -= lift;
        const float top = menu.y + menu.h + gap;
        const float right = std::max(menu.x + menu.w, f[1].rect.x - gap);  // up to the unit marks
        const float left = std::min(x0, b);
        stackPairs(g, &f[5], 4, {left, top, right - left, static_cast<float>(g.screenHeight()) - gap - top});
        for (size_t i = 5; i < 13; ++i) f[i].kind = K::Obstacle;
    }
    ot::fitToDensity(g, f.data(), f.size());

    // Each pause starts with no key focus; the cursor shows while paused (nothing asks to hide it).
    if (!pausedBefore_) g.setFocus(-1);
    g.navigate(keys(), kResumeFocus);
    g.label(f[0].rect, f[0].picture);

    if (HUDPause) HUDPause->setActive(true);
    engine().time.setTimeScale(0);

    g.label(f[1].rect, f[1].picture);
    g.label(f[2].rect, f[2].picture);
    if (g.button(f[3].rect, btnKmh)) {
        TelaOptions::Kmh = true;
        TelaOptions::Mph = false;
    }
    if (g.button(f[4].rect, btnMph)) {
        TelaOptions::Kmh = false;
        TelaOptions::Mph = true;
    }

    muteTrack(true);

    g.label(f[5].rect, f[5].picture);
    GameControles::musicVol = g.horizontalSlider(f[6].rect, musicVol, 0, 1);
    g.label(f[7].rect, f[7].picture);
    GameControles::soundVol = g.horizontalSlider(f[8].rect, soundVol, 0, 1);
    g.label(f[9].rect, f[9].picture);
    // Inertia and steering run from the larger divisor at the left.
    GameControles::inerFator = g.horizontalSlider(f[10].rect, inerFator, 6, 1);
    g.label(f[11].rect, f[11].picture);
    GameControles::desFator = g.horizontalSlider(f[12].rect, desFator, 6, 1.5f);

    // Taken after this pass's captions, so they follow a language change one pass late.
    l = GameControles::Ingles ? 0 : 1;

    // The pad's Start resumes too, but only a Start let go while the race already stood still:
    // the release that paused it must not resume it at once.
    const bool start = pausedBefore_ && input().physicalUp(ot::Key::PadStart);
    if (g.button(f[13].rect, pick(btnBack, l)) || start) {
        Volta();
    }
    if (g.button(f[14].rect, pick(btnMain, l))) {
        Volta();
        // A race given up still drove its distance.
        Recordes::fimDaCorrida(engine(), false);
        loadScene("TelaPlay");
    }
}

void TelaPauseGame::Volta() {
    GameControles::gamePausado = false;
    muteTrack(false);
    engine().time.setTimeScale(1);
    if (HUDPause) HUDPause->setActive(false);
    // Leaving the panel keeps what was set on it.
    guardados::saveSettings(engine());
}

void TelaPauseGame::muteTrack(bool mute) {
    if (pista && pista->object().audio) pista->object().audio->mute = mute;
}
