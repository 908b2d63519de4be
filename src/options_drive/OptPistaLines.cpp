#include "options_drive/OptPistaLines.hpp"

#include "dashboard/DigitDisplay.hpp"
#include "options_drive/OptCarBehaviour.hpp"
#include "options_drive/SettingsPanel.hpp"
#include "input/TouchRegions.hpp"
#include "platform/Gui.hpp"
#include "platform/Engine.hpp"
#include "platform/GuiFit.hpp"
#include "platform/Scene.hpp"
#include "platform/Input.hpp"
#include "screens/TelaOptions.hpp"
#include "state/GameControles.hpp"
#include "state/TiltSetting.hpp"
#include "platform/Verbs.hpp"

#include <algorithm>

namespace {
// Below this speed the test road does not push the car in a curve, so a car at rest stays
// where the player left it.
constexpr float kPushMinSpeed = 0.0002f;
// Auto curves step only while the car really drives.
constexpr float kAutoCurveMinSpeed = 0.28f;
constexpr float kAutoCurveStep = 3;
constexpr int kAutoCurveLimit = 3;
}  // namespace

ot::Texture* OptPistaLines::pick(const std::vector<ot::Texture*>& looks, int index) {
    if (index < 0 || index >= static_cast<int>(looks.size())) return nullptr;
    return looks[static_cast<size_t>(index)];
}

void OptPistaLines::start() {
    motor = object().audio.get();
    inercia = 0;
    ColetaPts();
    posC = 0;
    Velo = 0;
    valAcel = 0.001f;
    valFreio = 0.002f;
    layBars();
    x = kBars;
}

void OptPistaLines::Freia() {
    engineOnLoop();
    if (Velo >= -0.02f) Velo = Velo - (0.01f - Seno);
    brakePitch();
}

void OptPistaLines::update() {
    inerFator = GameControles::inerFator;
    soundVol = GameControles::soundVol;
    musicVol = GameControles::musicVol;

    if (input().key(ot::Key::W)) Acelera();
    else if (input().key(ot::Key::S)) Freia();
    speedTerm();
    gearLadder();
    curveConsequences();

    x = kBars - 1;
    if (Velo >= kPushMinSpeed) pushCar();
    placeBars();
    x = -1;

    speedometer();
    autoCurves();
    digits::setTexture(digMarcha, pick(nPre, marcha));
    if (motor) motor->volume = GameControles::soundVol;
    languageLooks();
    TiltSetting::refusedNote = std::max(0.0f, TiltSetting::refusedNote - engine().time.unscaledDeltaTime());
}

void OptPistaLines::speedometer() {
    const bool kmh = TelaOptions::Kmh;
    Kmh = digits::shownSpeed(Velo, kmh);
    char text[digits::kIntText];
    const int len = digits::formatInt(Kmh, text);
    numKmh.assign(text, static_cast<size_t>(len));  // a few characters: no heap
    digits::setTexture(simbKm, kmh ? txtKmh : txtMph);
    ps = digits::writeSpeed(Kmh, numKmh, digKmh, nPre);
}

void OptPistaLines::autoCurves() {
    if (!selCurvas || Velo < kAutoCurveMinSpeed) return;
    timeCurvas -= deltaTime();
    if (timeCurvas <= 0) {
        posC = posDir ? posC - 1 : posC + 1;
        if (posC >= kAutoCurveLimit) posDir = true;
        else if (posC <= -kAutoCurveLimit) posDir = false;
        timeCurvas = kAutoCurveStep;
    }
}

void OptPistaLines::languageLooks() {
    if (ot::Texture* t = pick(txtFundo, l)) digits::setTexture(fundoTela, t);
    const bool english = l == 0;
    ot::setActive(btBack, english);
    ot::setActive(btVoltar, !english);
}

const char* OptPistaLines::autoCurvesText(int language) {
    return language == 1 ? " Curvas Automáticas" : " Auto Curves";
}

const char* OptPistaLines::tiltText(int language, bool refused) {
    // Short enough for the narrowest card beside its scroll bar (a 4" phone).
    if (refused) return language == 1 ? " Sensor negado" : " Sensor denied";
    return language == 1 ? " Virar Inclinando" : " Tilt Steering";
}

void OptPistaLines::setCurveFromSlider(float value) { posC = ot::roundToInt(value); }

namespace {
bool inside(const ot::Rect& r, float x, float y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }
float finger(const ot::Gui& g) { return g.fingerPx(); }
}  // namespace

ot::Rect OptPistaLines::gearCaption(const ot::Gui& g, const ot::Rect& card) const {
    ot::Texture* t = pick(labMarcha, l);
    ot::Scene* scene = object().scene();
    ot::Rect digit;
    if (!t || !scene || !digMarcha || !digMarcha->object() ||
        !ot::screenRectOf(*scene, *digMarcha->object(), engine().screenSize(), digit))
        return {};
    if (t->width <= 0 && !t->path.empty() && !t->probed) t->probe();
    if (t->width <= 0 || t->height <= 0 || t->textCap <= 0) return {};
    const float caps = std::max(g.mm(ot::kCapitalMm) * 1.01f, digit.h * 0.3f);
    const float h = caps * static_cast<float>(t->height) / t->textCap;
    const float w = h * static_cast<float>(t->width) / static_cast<float>(t->height);
    const float gap = g.mm(1);
    ot::Rect r{digit.x - gap - w, digit.y + (digit.h - h) * 0.5f, w, h};
    // Clear of the settings card: above the digit where there is no room beside it.
    const bool besideCard = r.x >= card.x + card.w + gap || r.y >= card.y + card.h + gap || r.y + h <= card.y - gap;
    if (!besideCard) r = {digit.x, digit.y - gap - h, w, h};
    // Above the touch arrows' regions, which reach up the screen's bottom.
    const int sw = g.screenWidth(), sh = g.screenHeight();
    const touch::Factors tf = touch::factors(sw, sh);
    const float touchTop = static_cast<float>(sh) - (tf.v2 + tf.v4) -
                           std::max(0.0f, static_cast<float>(sh) - (g.safeArea().y + g.safeArea().h));
    r.y = std::min(r.y, touchTop - r.h - 1);
    return r;
}

ot::Rect OptPistaLines::cardArea(const ot::Gui& g) const {
    const ot::Rect safe = g.safeArea();
    const int sw = g.screenWidth(), sh = g.screenHeight();
    const float W = static_cast<float>(sw), H = static_cast<float>(sh);
    const float gap = g.mm(1.5f), margin = std::max(g.mm(2), safe.w * 0.02f);
    // The background's title band: a sixth of its picture, which spans the width.
    const float title = std::min(H, W * 9.0f / 16.0f) / 6.0f;
    // The test drive's touch regions along the bottom.
    const touch::Factors tf = touch::factors(sw, sh);
    const float touchTop = H - (tf.v2 + tf.v4) - std::max(0.0f, H - (safe.y + safe.h));
    const float top = std::max(safe.y, title) + gap;
    float bottom = std::min(safe.y + safe.h, touchTop) - gap;
    const float left = safe.x + margin;
    float right = H > W ? safe.x + safe.w - margin : std::min(safe.x + safe.w - margin, W * 0.6f);
    // What else is on the screen: the 3D buttons and the readout of the test drive.
    ot::FitItem others[12];
    size_t n = 0;
    if (ot::Scene* scene = object().scene()) {
        const ot::Vec2 screen = engine().screenSize();
        n = ot::buttonObstacles(*scene, screen, others, 8);
        auto add = [&](ot::Node* d) {
            ot::Rect r;
            if (n < 12 && d && d->object() && d->object()->activeInHierarchy() &&
                ot::screenRectOf(*scene, *d->object(), screen, r))
                others[n++] = ot::FitItem(ot::FitItem::Obstacle, r);
        };
        add(simbKm);
        add(digMarcha);
        for (ot::Node* d : digKmh) add(d);
    }
    for (size_t i = 0; i < n; ++i) {
        const ot::Rect& r = others[i].rect;
        if (H > W) {
            // Upright: the card ends above what lies across the screen below it.
            if (r.y > top + finger(g)) bottom = std::min(bottom, r.y - gap);
        } else if (r.y < bottom && r.y + r.h > top && r.x > left + finger(g) && r.x < right + gap) {
            // Lying down: it ends above what lies low beside it while a row still fits,
            // else left of it (the rows need the width more than the height).
            if (r.y - gap - top >= finger(g) * 1.5f) bottom = r.y - gap;
            else right = r.x - gap;
        }
    }
    // Upright, the test drive's road shows in the middle band of the screen.
    if (H > W) bottom = std::min(bottom, std::max(top + finger(g) * 2, (H - W * 0.75f) * 0.5f));
    return {left, top, std::max(right - left, 1.0f), std::max(bottom - top, 1.0f)};
}

void OptPistaLines::swipe(ot::Gui& g, const SettingsCard& c) {
    const ot::Input& in = input();
    const float x = in.pointerPosition().x, y = static_cast<float>(g.screenHeight()) - in.pointerPosition().y;
    if (in.pointerPressed() && !g.tapsHeld() && scrollMax_ > 0 && inside(c.area, x, y) && !inside(c.scrollBar, x, y)) {
        swipe_ = Swipe{true,
                       false,
                       false,
                       x,
                       y,
                       scroll_,
                       GameControles::musicVol,
                       GameControles::soundVol,
                       GameControles::inerFator,
                       GameControles::desFator,
                       posC,
                       g.screenWidth(),
                       g.screenHeight()};
    }
    if (!swipe_.on) return;
    // A resize or a turn ends the gesture where it stands; a press taken from the controls by
    // something else is no swipe.
    const bool resized = g.screenWidth() != swipe_.width || g.screenHeight() != swipe_.height;
    if (!in.pointerHeld() || in.pointerCancelled() || resized || (g.pressHeldBack() && !swipe_.scrolling)) {
        swipe_.on = false;
        return;
    }
    const float dx = x - swipe_.x0, dy = y - swipe_.y0;
    if (!swipe_.scrolling && std::abs(dy) > g.mm(2.5f) && std::abs(dy) > std::abs(dx) * 1.2f) {
        swipe_.scrolling = true;
        swipe_.restore = true;
        g.takePress();
    }
    if (swipe_.scrolling) scroll_ = std::clamp(swipe_.scroll0 - dy, 0.0f, scrollMax_);
}

// The options screen hands the focus over with Tab; here Left and Right change the focused
// control and Enter or pad A presses it.
ot::GuiNav OptPistaLines::keys() const {
    const ot::Input& in = input();
    ot::GuiNav nav;
    nav.dec = in.key(ot::Key::Left) || in.physicalKey(ot::Key::PadLeft);
    nav.inc = in.key(ot::Key::Right) || in.physicalKey(ot::Key::PadRight);
    nav.activate = in.keyDown(ot::Key::Return) || in.physicalDown(ot::Key::PadA);
    return nav;
}

void OptPistaLines::onGui() {
    ot::Gui& g = gui();
    g.navigate(keys(), -1);
    const int lNext = GameControles::Ingles ? 0 : 1;  // the language toggles use it already
    SettingsWords words;
    words.music = pick(labMusicVol, l);
    words.sound = pick(labSoundVol, l);
    words.curves = pick(labCurvas, l);
    words.english = pick(labIngles, lNext);
    words.portugues = pick(labPortugues, lNext);
    words.inertia = pick(labInercia, l);
    words.steering = pick(labDirecao, l);
    words.autoCurvesWidth = std::max(g.textWidth(autoCurvesText(0)), g.textWidth(autoCurvesText(1)));
    // Tilt steering only where there is a sensor to steer with (a phone).
    if (input().tiltSensor)
        for (int lang = 0; lang < 2; ++lang)
            for (bool refused : {false, true})
                words.tiltWidth = std::max(words.tiltWidth, g.textWidth(tiltText(lang, refused)));
    const SettingsCard card = settingsCard(g, cardArea(g), words);
    scrollMax_ = std::max(0.0f, card.listHeight - card.area.h);
    scrollShown_ = card.area.h / std::max(card.area.h, card.listHeight);
    scroll_ = std::clamp(scroll_, 0.0f, scrollMax_);
    swipe(g, card);
    // At rest the list stands on a row's top, so the card always shows whole rows.
    if (!input().pointerHeld() && scrollMax_ > 0) {
        const auto top = [](const ot::Rect& a, const ot::Rect& b) { return std::min(a.y, b.y); };
        const float tops[] = {top(card.musicLabel, card.musicSlider),
                              top(card.soundLabel, card.soundSlider),
                              top(card.curvesLabel, card.curvesSlider),
                              card.autoCurves.y,
                              card.tilt.w > 0 ? card.tilt.y : card.autoCurves.y,
                              card.english.y,
                              card.portugues.y,
                              top(card.inertiaLabel, card.inertiaSlider),
                              top(card.steeringLabel, card.steeringSlider),
                              scrollMax_};
        float best = scroll_, far = 1e9f;
        for (float t : tops) {
            const float at = std::min(t, scrollMax_);  // the rows' places count from the list's top
            if (std::abs(at - scroll_) < far) {
                far = std::abs(at - scroll_);
                best = at;
            }
        }
        scroll_ = std::max(0.0f, best);
    }
    // The card itself: a dark ground under its rows, so they read over the sky.
    const float pad = g.mm(1);
    g.shade({card.area.x - pad, card.area.y - pad, card.area.w + 2 * pad, card.area.h + 2 * pad}, 0.45f);
    if (card.scrollBar.w > 0) scroll_ = g.verticalSlider(card.scrollBar, scroll_, 0, scrollMax_, 0, scrollShown_);
    drawSettings(g, card);
    // The readout's gear, labelled (its speed carries its unit).
    const ot::Rect gear = gearCaption(g, card.area);
    if (gear.w > 0) g.label(gear, pick(labMarcha, l));
    if (swipe_.restore) {
        // The swipe scrolls; the control it began on keeps its value.
        swipe_.restore = false;
        GameControles::musicVol = swipe_.musicVol;
        GameControles::soundVol = swipe_.soundVol;
        GameControles::inerFator = swipe_.inerFator;
        GameControles::desFator = swipe_.desFator;
        posC = swipe_.posC;
    }
}

void OptPistaLines::drawSettings(ot::Gui& g, const SettingsCard& c) {
    const float shift = c.area.y - scroll_;
    // Only rows whole in the card are drawn; the others wait for a scroll.
    auto at = [&](ot::Rect r, bool& whole) {
        r.y += shift;
        whole = r.y >= c.area.y - 0.5f && r.y + r.h <= c.area.y + c.area.h + 0.5f;
        return r;
    };
    bool a = false, b = false;
    // The pictures above the language toggles still use the language of the last pass.
    const ot::Rect musicL = at(c.musicLabel, a), music = at(c.musicSlider, b);
    if (a && b) {
        g.label(musicL, pick(labMusicVol, l));
        GameControles::musicVol = g.horizontalSlider(music, musicVol, panel::kVolumeLeft, panel::kVolumeRight);
    }
    const ot::Rect soundL = at(c.soundLabel, a), sound = at(c.soundSlider, b);
    if (a && b) {
        g.label(soundL, pick(labSoundVol, l));
        GameControles::soundVol = g.horizontalSlider(sound, soundVol, panel::kVolumeLeft, panel::kVolumeRight);
    }
    const ot::Rect curvesL = at(c.curvesLabel, a), curves = at(c.curvesSlider, b);
    if (a && b) {
        g.label(curvesL, pick(labCurvas, l));
        setCurveFromSlider(
            g.horizontalSlider(curves, static_cast<float>(posC), panel::kCurveLeft, panel::kCurveRight, 1));
    }
    const ot::Rect autoC = at(c.autoCurves, a);
    if (a) selCurvas = g.toggle(autoC, selCurvas, autoCurvesText(l));
    ot::Input& in = engine().input;
    in.tiltAskAt = {};
    if (c.tilt.w > 0) {
        const ot::Rect tiltR = at(c.tilt, b);
        if (b) {
            const bool was = TiltSetting::on;
            TiltSetting::on = g.toggle(tiltR, was, tiltText(l, TiltSetting::refusedNote > 0));
            if (TiltSetting::on) TiltSetting::refusedNote = 0;
            // Where a tap turns it on: a browser that wants a tap for the sensor asks from it.
            if (!was && !g.records().empty()) in.tiltAskAt = g.records().back().hit;
        }
    }

    // The language: Ingles decides, Portugues is kept as its complement for the toggle.
    if (GameControles::Ingles) {
        l = 0;
        GameControles::Ingles = true;
        GameControles::Portugues = false;
    } else {
        l = 1;
        GameControles::Ingles = false;
        GameControles::Portugues = true;
    }
    traEng = GameControles::Ingles;
    traPort = GameControles::Portugues;

    // The two toggles act as a choice: a click on one selects its language (clicking the
    // language already chosen keeps it).
    const ot::Rect en = at(c.english, a), pt = at(c.portugues, b);
    const bool eng = a ? g.toggle(en, traEng, pick(labIngles, l), c.wordHeight) : traEng;
    const bool port = b ? g.toggle(pt, traPort, pick(labPortugues, l), c.wordHeight) : traPort;
    if (eng != traEng) {
        GameControles::Ingles = true;
        GameControles::Portugues = false;
    } else if (port != traPort) {
        GameControles::Ingles = false;
        GameControles::Portugues = true;
    }

    const ot::Rect inertiaL = at(c.inertiaLabel, a), inertia = at(c.inertiaSlider, b);
    if (a && b) {
        g.label(inertiaL, pick(labInercia, l));
        GameControles::inerFator = g.horizontalSlider(inertia, inerFator, panel::kInertiaLeft, panel::kInertiaRight);
    }
    const ot::Rect steeringL = at(c.steeringLabel, a), steering = at(c.steeringSlider, b);
    if (a && b) {
        g.label(steeringL, pick(labDirecao, l));
        const float value = carro ? carro->desFator : GameControles::desFator;
        GameControles::desFator = g.horizontalSlider(steering, value, panel::kSteeringLeft, panel::kSteeringRight);
    }
}

OT_COMPONENT(OptPistaLines)
