#include "screens/TelaPauseGame.hpp"

#include "cars/CarBehaviour.hpp"
#include "platform/Engine.hpp"
#include "platform/Gui.hpp"
#include "platform/GuiFit.hpp"
#include "platform/Input.hpp"
#include "screens/TelaOptions.hpp"
#include "state/DailyState.hpp"
#include "state/GameControles.hpp"
#include "state/Guardados.hpp"
#include "state/Recordes.hpp"
#include "track/PistaLines.hpp"

#include <algorithm>

OT_COMPONENT(TelaPauseGame)

namespace {

ot::Texture* pick(const std::vector<ot::Texture*>& t, int i) {
    return (i >= 0 && static_cast<size_t>(i) < t.size()) ? t[static_cast<size_t>(i)] : nullptr;
}

}  // namespace

namespace {

// A word picture's width when drawn at a height.
float widthAt(const ot::Texture* t, float h) {
    return t && t->width > 0 && t->height > 0 ? h * static_cast<float>(t->width) / static_cast<float>(t->height)
                                              : h * 4;
}

// The height that gives a word picture capitals of cap pixels.
float heightFor(const ot::Texture* t, float cap) {
    return t && t->textCap > 0 && t->height > 0 ? cap * static_cast<float>(t->height) / t->textCap : cap * 1.6f;
}

ot::Texture* sized(ot::Texture* t) {
    if (t && t->width <= 0 && !t->path.empty() && !t->probed) t->probe();
    return t;
}

// Caption-and-slider rows down a column from y: each caption beside its slider when the
// column is wide enough for both, else just over it. Returns the bottom.
float sliderRows(ot::Rect* const* caption, ot::Rect* const* slider, ot::Texture* const* pics, int n, float x, float y,
                 float w, float row, float capH, float gap, float finger, bool over = false) {
    float capW = 0;
    for (int i = 0; i < n; ++i) capW = std::max(capW, widthAt(pics[i], capH));
    const bool beside = !over && capW + gap + std::max(finger * 3, w * 0.4f) <= w;
    for (int i = 0; i < n; ++i) {
        if (beside) {
            *caption[i] = {x, y + (row - capH) * 0.5f, widthAt(pics[i], capH), capH};
            *slider[i] = {x + capW + gap, y, w - capW - gap, row};
            y += row + gap;
        } else {
            *caption[i] = {x, y, std::min(widthAt(pics[i], capH), w), capH};
            *slider[i] = {x, y + capH, w, row};
            y += capH + row + gap;
        }
    }
    return y - gap;
}

}  // namespace

TelaPauseGame::Slots TelaPauseGame::slots(const ot::Gui& g) const {
    Slots s{};
    const ot::Rect area = g.safeArea();
    const float finger = g.fingerPx(), cap = g.mm(ot::kCapitalMm);
    const bool upright = area.h > area.w;
    ot::Texture* title = sized(pick(labGamePaused, l));
    ot::Texture* menuWords = sized(pick(btnMain, GameControles::Ingles ? 0 : 1));
    ot::Texture* const caps[4] = {sized(pick(labMusicVol, l)), sized(pick(labSoundVol, l)), sized(pick(labInercia, l)),
                                  sized(pick(labDirecao, l))};
    ot::Rect* const capSlot[4] = {&s.musicCaption, &s.soundCaption, &s.inertiaCaption, &s.steeringCaption};
    ot::Rect* const sliderSlot[4] = {&s.music, &s.sound, &s.inertia, &s.steering};
    const float margin = std::max(g.mm(2), area.w * 0.02f);
    const float x0 = area.x + margin, w = area.w - 2 * margin;
    // Rows as large as the screen comfortably gives, down to a finger where it is short.
    float row = std::max(finger, std::min(area.w, area.h) * 0.115f);
    for (int tries = 0; tries < 12; ++tries) {
        const float gap = std::max(g.mm(1), row * 0.12f);
        const float capH = heightFor(caps[0], std::max(cap, row * 0.26f));
        const float resumeH = row * 1.25f;
        const float top = area.y + gap * 0.6f, bottom = area.y + area.h - gap * 0.6f;
        // A unit's button with its mark before it.
        auto unit = [&](ot::Rect& mark, ot::Rect& button, float x, float y, float bw) {
            mark = {x, y + row * 0.15f, row * 0.7f, row * 0.7f};
            button = {x + row * 0.8f, y, bw, row};
        };
        float end = 0;
        if (upright) {
            // One column: the title, the units, each caption over its slider, then resume
            // and the main menu low, under the thumb. Room to spare opens the gaps.
            const float titleH = heightFor(title, std::max(cap * 1.2f, row * 0.4f));
            const float need = titleH + row + 4 * (capH + row) + resumeH + row + 9 * gap;
            const float wide = std::clamp((bottom - top - need) / 9.0f, 0.0f, row * 0.5f) + gap;
            s.title = {area.x + (area.w - widthAt(title, titleH)) * 0.5f, top, widthAt(title, titleH), titleH};
            float y = s.title.y + titleH + wide;
            const float half = (w - gap) * 0.5f;
            unit(s.kmhMark, s.kmh, x0, y, half - row * 0.8f);
            unit(s.mphMark, s.mph, x0 + half + gap, y, half - row * 0.8f);
            y = sliderRows(capSlot, sliderSlot, caps, 4, x0, y + row + wide, w, row, capH, wide, finger, true);
            const float low = std::max(y + wide, bottom - resumeH - gap - row);
            s.resume = {x0, low, w, resumeH};
            s.mainMenu = {x0, low + resumeH + gap, w, row};
            end = s.mainMenu.y + row;
        } else {
            // Lying down: the title and the units along the top, the sliders in two columns,
            // the main menu and (wider, taller) resume along the bottom.
            const float titleH = heightFor(title, std::max(cap, row * 0.32f));
            // Each unit button wide enough for its words at the reading size.
            const float wordsW = std::max(widthAt(btnKmh, heightFor(btnKmh, cap * 1.05f)),
                                          widthAt(btnMph, heightFor(btnMph, cap * 1.05f))) /
                                 0.88f;
            const float unitsW = 2 * (row * 0.8f + std::max({finger * 1.4f, row * 1.6f, wordsW})) + gap;
            s.title = {x0, top + (row - titleH) * 0.5f, std::min(widthAt(title, titleH), w - unitsW - gap), titleH};
            const float unitX = x0 + w - unitsW, bw = (unitsW - gap) * 0.5f - row * 0.8f;
            unit(s.kmhMark, s.kmh, unitX, top, bw);
            unit(s.mphMark, s.mph, unitX + (unitsW + gap) * 0.5f, top, bw);
            // The two columns share the width by their longest captions (the volumes' are the
            // long ones), each at least half of it where that leaves the other its words.
            const float leftCap = std::max(widthAt(caps[0], capH), widthAt(caps[1], capH));
            const float rightCap = std::max(widthAt(caps[2], capH), widthAt(caps[3], capH));
            const float half = (w - 2 * gap) * 0.5f;
            const float leftW = std::clamp(leftCap, half, std::max(half, w - 2 * gap - std::max(rightCap, finger * 3)));
            const float rightW = w - 2 * gap - leftW;
            const float y = top + row + gap;
            // Both columns alike: captions beside their sliders only where both have the room.
            const auto besideFits = [&](float colW, float capW) {
                return capW + gap + std::max(finger * 3, colW * 0.4f) <= colW;
            };
            const bool over = !besideFits(leftW, leftCap) || !besideFits(rightW, rightCap);
            const float left = sliderRows(capSlot, sliderSlot, caps, 2, x0, y, leftW, row, capH, gap, finger, over);
            const float right = sliderRows(capSlot + 2, sliderSlot + 2, caps + 2, 2, x0 + leftW + 2 * gap, y, rightW,
                                           row, capH, gap, finger, over);
            const float menuW = std::max({finger * 2, widthAt(menuWords, heightFor(menuWords, cap * 1.05f)) / 0.88f,
                                          widthAt(menuWords, row * 0.55f) / 0.88f});
            const float low = std::max(std::max(left, right) + gap, bottom - resumeH);
            // The sliders in the middle of the room between the top row and the bottom one.
            const float down = std::max(0.0f, (low - gap - std::max(left, right) - gap) * 0.5f);
            for (int i = 0; i < 4; ++i) {
                capSlot[i]->y += down;
                sliderSlot[i]->y += down;
            }
            s.mainMenu = {x0, low + (resumeH - row) * 0.5f, std::min(menuW, w * 0.45f), row};
            s.resume = {s.mainMenu.x + s.mainMenu.w + 2 * gap, low, w - s.mainMenu.w - 2 * gap, resumeH};
            end = low + resumeH;
        }
        if (end <= bottom + 0.5f || row <= finger) break;
        row = std::max(finger, row * 0.92f);
    }
    return s;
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
    ot::Gui& g = gui();
    if (!GameControles::gamePausado) {
        shownLastPass_ = false;
        pauseButton(g);
        return;
    }
    if (!shownLastPass_) opened(g);
    shownLastPass_ = true;
    const Slots s = slots(g);
    // A dark veil: nothing of the race shows through the panel.
    g.shade({0, 0, static_cast<float>(g.screenWidth()), static_cast<float>(g.screenHeight())}, 0.97f);
    g.navigate(keys(), kResumeFocus);
    g.label(s.title, pick(labGamePaused, l));

    if (HUDPause) HUDPause->setActive(true);
    engine().time.setTimeScale(0);

    drawUnits(g, s);
    muteTrack(true);
    drawSliders(g, s);

    // Taken after this pass's captions, so they follow a language change one pass late.
    l = GameControles::Ingles ? 0 : 1;
    drawLeaving(g, s);
}

// Each pause opens with resume focused, so Enter or the pad's A resumes at once; a tap that
// opened it does not land on the panel.
void TelaPauseGame::opened(ot::Gui& g) {
    g.setFocus(kResumeFocus);
    g.holdTaps();
    backArmed_ = false;
}

// A touch player has no Escape: after a touch, a pause button in the top right corner of
// the safe area, clear of the touch arrows at the bottom.
void TelaPauseGame::pauseButton(ot::Gui& g) {
    if (!engine().pauseButtonShown || input().lastDevice() != ot::InputDevice::Touch || !btnPausa) return;
    // A run shown from the day's board: its driver's tap on it still pauses (the run plays
    // as it was driven), but the watcher has nothing to press and sees no button.
    g.setUnseen(DailyState::watching);
    if (g.button(pauseButtonRect(g), btnPausa)) GameControles::gamePausado = true;
    g.setUnseen(false);
}

ot::Rect TelaPauseGame::pauseButtonRect(const ot::Gui& g) {
    const ot::Rect safe = g.safeArea();
    const float side = g.fingerPx() * 1.15f, margin = g.mm(1.5f);
    return {safe.x + safe.w - side - margin, safe.y + margin, side, side};
}

void TelaPauseGame::drawUnits(ot::Gui& g, const Slots& s) {
    const bool kmh = TelaOptions::Kmh;
    g.label(s.kmhMark, kmh ? labSelect : labNoSelect);
    g.label(s.mphMark, kmh ? labNoSelect : labSelect);
    if (g.button(s.kmh, btnKmh)) {
        TelaOptions::Kmh = true;
        TelaOptions::Mph = false;
    }
    if (g.button(s.mph, btnMph)) {
        TelaOptions::Kmh = false;
        TelaOptions::Mph = true;
    }
}

void TelaPauseGame::drawSliders(ot::Gui& g, const Slots& s) {
    g.label(s.musicCaption, pick(labMusicVol, l));
    GameControles::musicVol = g.horizontalSlider(s.music, musicVol, 0, 1);
    g.label(s.soundCaption, pick(labSoundVol, l));
    GameControles::soundVol = g.horizontalSlider(s.sound, soundVol, 0, 1);
    g.label(s.inertiaCaption, pick(labInercia, l));
    // Inertia and steering run from the larger divisor at the left.
    GameControles::inerFator = g.horizontalSlider(s.inertia, inerFator, 6, 1);
    g.label(s.steeringCaption, pick(labDirecao, l));
    GameControles::desFator = g.horizontalSlider(s.steering, desFator, 6, 1.5f);
}

void TelaPauseGame::drawLeaving(ot::Gui& g, const Slots& s) {
    const ot::Input& in = input();
    // The pad's Start resumes too, but only a Start let go while the race already stood still:
    // the release that paused it must not resume it at once. B (back) resumes as well, once
    // pressed on the panel: B still held from braking does not.
    if (pausedBefore_ && in.physicalDown(ot::Key::PadB)) backArmed_ = true;
    const bool start = pausedBefore_ && in.physicalUp(ot::Key::PadStart);
    const bool back = backArmed_ && in.physicalUp(ot::Key::PadB);
    if (g.button(s.resume, pick(btnBack, l)) || start || back) {
        Volta();
    }
    if (g.button(s.mainMenu, pick(btnMain, l))) {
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
