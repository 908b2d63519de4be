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
#include "platform/Verbs.hpp"

#include <algorithm>
#include <array>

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

void OptPistaLines::setCurveFromSlider(float value) { posC = ot::roundToInt(value); }

void OptPistaLines::scrollColumn(const ot::Gui& g, ot::FitItem* f, bool* shown, ot::Rect column, ot::Rect& bar,
                                 ot::Rect title) {
    // Each caption with its slider, as the panel pairs them.
    constexpr size_t kCaptions[] = {0, 2, 4, 9, 11};
    std::array<ot::FitItem, 2 * std::size(kCaptions)> pairs;
    for (size_t i = 0; i < std::size(kCaptions); ++i) {
        pairs[2 * i] = f[kCaptions[i]];
        pairs[2 * i + 1] = f[kCaptions[i] + 1];
    }
    // At their sizes in one endless column first: the captions and toggles tell how wide
    // it must be.
    ot::stackPairs(g, pairs.data(), std::size(kCaptions), {0, 0, 1e6f, 1e6f});
    float wide = column.w;
    for (size_t i = 0; i < pairs.size(); i += 2) wide = std::max(wide, pairs[i].rect.w);
    for (size_t t = 6; t < 9; ++t) {
        ot::FitItem free = f[t];
        ot::stackList(g, &free, 1, {0, 0, 1e6f, 1e6f});
        wide = std::max(wide, free.rect.w);
    }
    column.w = wide;
    // Captions that would reach under the title start below it.
    if (title.w > 0 && column.x + column.w > title.x && column.y < title.y + title.h) {
        const float top = title.y + title.h + g.mm(1.5f);
        column.h -= top - column.y;
        column.y = top;
    }
    ot::stackPairs(g, pairs.data(), std::size(kCaptions), {0, 0, column.w, 1e6f});
    const float wordsH = pairs[1].rect.y;  // the caption's line above each slider
    const float gap = pairs[3].rect.y - pairs[1].rect.y - (wordsH + pairs[1].rect.h);

    // Down the column: auto curves under the curves slider, the languages last.
    struct Entry {
        int pair;  // index into pairs / 2, or -1
        int toggle;  // index into f, or -1
        float top = 0, bottom = 0;
    };
    Entry order[] = {{0, -1}, {1, -1}, {2, -1}, {-1, 6}, {3, -1}, {4, -1}, {-1, 7}, {-1, 8}};
    float y = 0;
    for (Entry& e : order) {
        e.top = y;
        if (e.pair >= 0) {
            const size_t p = static_cast<size_t>(e.pair);
            const float dy = y - (pairs[2 * p + 1].rect.y - wordsH);
            for (size_t k = 2 * p; k <= 2 * p + 1; ++k) {
                pairs[k].rect.x += column.x;
                pairs[k].rect.y += dy;
            }
            y = pairs[2 * p + 1].rect.y + pairs[2 * p + 1].rect.h;
        } else {
            ot::FitItem& t = f[e.toggle];
            ot::stackList(g, &t, 1, {column.x, y, column.w, 1e6f});
            y = t.rect.y + t.rect.h;
        }
        e.bottom = y;
        y += gap;
    }
    scrollMax_ = std::max(0.0f, y - gap - column.h);
    scrollShown_ = column.h / std::max(column.h, y - gap);
    scroll_ = std::clamp(scroll_, 0.0f, scrollMax_);

    // Only what is whole in the window is shown; the rest waits for the scroll bar.
    const float shift = column.y - scroll_;
    for (const Entry& e : order) {
        const bool whole = e.top + shift >= column.y - 0.5f && e.bottom + shift <= column.y + column.h + 0.5f;
        auto place = [&](ot::FitItem& it, size_t index) {
            it.rect.y += shift;
            it.kind = ot::FitItem::Obstacle;
            if (!whole) it.rect = {};
            shown[index] = whole;
            f[index] = it;
        };
        if (e.pair >= 0) {
            const size_t p = static_cast<size_t>(e.pair);
            place(pairs[2 * p], kCaptions[p]);
            place(pairs[2 * p + 1], kCaptions[p] + 1);
        } else {
            ot::FitItem t = f[e.toggle];
            place(t, static_cast<size_t>(e.toggle));
        }
    }
    bar.x = column.x + column.w + g.mm(1.5f);
}

void OptPistaLines::onGui() {
    ot::Gui& g = gui();
    const int sw = g.screenWidth(), sh = g.screenHeight();
    SettingsPanelLayout L = settingsPanelLayout(sw, sh);
    separateLanguageToggles(L, sw);
    // The options screen hands the focus over with Tab; here Left and Right change the
    // focused control and Enter or pad A presses it.
    const ot::Input& in = input();
    ot::GuiNav nav;
    nav.dec = in.key(ot::Key::Left) || in.physicalKey(ot::Key::PadLeft);
    nav.inc = in.key(ot::Key::Right) || in.physicalKey(ot::Key::PadRight);
    nav.activate = in.keyDown(ot::Key::Return) || in.physicalDown(ot::Key::PadA);
    g.navigate(nav, -1);
    const int lNext = GameControles::Ingles ? 0 : 1;  // the language toggles use it already

    // The rectangles first, fitted to the screen's density and kept off the touch regions
    // of the test drive; then the controls.
    using K = ot::FitItem;
    constexpr size_t kControls = 13, kButtons = 6;
    std::array<ot::FitItem, kControls + touch::RegionCount + kButtons> f{{
        {K::Label, L.musicLabel, pick(labMusicVol, l)},
        {K::Slider, L.musicSlider},
        {K::Label, L.soundLabel, pick(labSoundVol, l)},
        {K::Slider, L.soundSlider},
        {K::Label, L.curvesLabel, pick(labCurvas, l)},
        {K::Slider, L.curvesSlider},
        {K::Toggle, L.autoCurves, nullptr, autoCurvesText(l)},
        {K::Toggle, L.english, pick(labIngles, lNext)},
        {K::Toggle, L.portugues, pick(labPortugues, lNext)},
        {K::Label, L.inertiaLabel, pick(labInercia, l)},
        {K::Slider, L.inertiaSlider},
        {K::Label, L.steeringLabel, pick(labDirecao, l)},
        {K::Slider, L.steeringSlider},
    }};
    // What else takes touches here: the test drive's touch regions and the 3D buttons.
    const touch::Factors tf = touch::factors(sw, sh);
    size_t n = kControls;
    for (int i = 0; i < touch::RegionCount; ++i) {
        const ot::Vec4 r = touch::region(tf, static_cast<float>(sw), i);  // bottom-left origin
        f[n++] = {K::Obstacle, {r.x, static_cast<float>(sh) - r.w, r.z - r.x, r.w - r.y}};
    }
    if (ot::Scene* scene = object().scene()) n += ot::buttonObstacles(*scene, engine().screenSize(), &f[n], kButtons);

    std::array<bool, kControls> shown;
    shown.fill(true);
    ot::Rect scrollBar{};
    // The five sliders with their captions.
    constexpr size_t kPairs[] = {0, 1, 2, 3, 4, 5, 9, 10, 11, 12};
    std::array<ot::FitItem, std::size(kPairs)> pairs;
    for (size_t i = 0; i < pairs.size(); ++i) pairs[i] = f[kPairs[i]];
    if (ot::fallsShort(g, pairs.data(), pairs.size())) {
        // A dense screen: they go down the left side, in a column or two, between the
        // title and the touch regions.
        const float gap = g.mm(1.5f);
        const float W = static_cast<float>(sw), H = static_cast<float>(sh);
        // The background's title band: a sixth of its picture, which spans the width.
        const float title = std::min(H, W * 9.0f / 16.0f) / 6.0f;
        // The title, centred in the top band of the background (a third of its width).
        const float pictureW = std::min(W, H * 16.0f / 9.0f);
        const ot::Rect titleBand{W * 0.5f - pictureW / 6.0f, 0, pictureW / 3.0f, title};
        const size_t first3d = kControls + touch::RegionCount;
        if (H > W) {
            // Upright: across the screen above the 3D band of the test drive (a 4:3 view in
            // the middle of the screen); the toggles below the 3D buttons.
            const float band = (H - W * 0.75f) * 0.5f;
            ot::stackPairs(g, pairs.data(), pairs.size() / 2, {gap, gap, W - 2 * gap, band - 2 * gap}, titleBand);
            float below = band;
            for (size_t i = first3d; i < n; ++i) below = std::max(below, f[i].rect.y + f[i].rect.h);
            const float touchTop = H - (tf.v2 + tf.v4);
            ot::stackList(g, &f[6], 3, {gap, below + gap, W - 2 * gap, touchTop - gap - (below + gap)});
            for (size_t i = 6; i < 9; ++i) f[i].kind = K::Obstacle;
            for (size_t i = 0; i < pairs.size(); ++i) {
                f[kPairs[i]] = pairs[i];
                f[kPairs[i]].kind = K::Obstacle;
            }
        } else {
            // On its side: down the left, above the touch regions, up to the first 3D button.
            const float touchTop = H - (tf.v2 + tf.v4);
            float right = W * 0.5f;
            for (size_t i = first3d; i < n; ++i) right = std::min(right, f[i].rect.x);
            const ot::Rect area{gap, gap, right - 2 * gap, touchTop - 2 * gap};
            ot::stackPairs(g, pairs.data(), pairs.size() / 2, area, titleBand);
            bool whole = true;
            for (size_t i = 1; i < pairs.size(); i += 2)
                whole = whole && pairs[i].rect.y + pairs[i].rect.h <= area.y + area.h + 0.5f;
            if (!whole) {
                // Too small to show them all (a 4-inch phone): one column that scrolls.
                const float barW = g.mm(ot::kFingerMm);
                ot::Rect column{gap, gap, std::max(0.0f, right - 3 * gap - barW), area.h};
                ot::Rect bar{0, 0, barW, 0};
                scrollColumn(g, f.data(), shown.data(), column, bar, titleBand);
                // Beside the column, below the title and the rows of 3D buttons (the unit
                // marks sit in their row).
                float barTop = column.y;
                if (titleBand.x < bar.x + bar.w && titleBand.x + titleBand.w > bar.x)
                    barTop = titleBand.y + titleBand.h + gap;
                for (size_t i = first3d; i < n; ++i)
                    if (f[i].rect.y < H * 0.5f) barTop = std::max(barTop, f[i].rect.y + f[i].rect.h + gap);
                bar.y = barTop;
                bar.h = std::max(barW, column.y + column.h - barTop);
                scrollBar = bar;
            } else {
                for (size_t i = 0; i < pairs.size(); ++i) f[kPairs[i]] = pairs[i];
            }
            for (size_t i = 0; i < pairs.size(); ++i) f[kPairs[i]].kind = K::Obstacle;
        }
    }
    ot::fitToDensity(g, f.data(), n);
    if (scrollBar.w > 0) scroll_ = g.verticalSlider(scrollBar, scroll_, 0, scrollMax_, 0, scrollShown_);

    // The pictures above the language toggles still use the language of the last pass.
    if (shown[0]) g.label(f[0].rect, f[0].picture);
    if (shown[1])
        GameControles::musicVol = g.horizontalSlider(f[1].rect, musicVol, panel::kVolumeLeft, panel::kVolumeRight);
    if (shown[2]) g.label(f[2].rect, f[2].picture);
    if (shown[3])
        GameControles::soundVol = g.horizontalSlider(f[3].rect, soundVol, panel::kVolumeLeft, panel::kVolumeRight);
    if (shown[4]) g.label(f[4].rect, f[4].picture);
    if (shown[5])
        setCurveFromSlider(
            g.horizontalSlider(f[5].rect, static_cast<float>(posC), panel::kCurveLeft, panel::kCurveRight, 1));
    if (shown[6]) selCurvas = g.toggle(f[6].rect, selCurvas, autoCurvesText(l));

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
    const bool eng = shown[7] ? g.toggle(f[7].rect, traEng, pick(labIngles, l)) : traEng;
    const bool port = shown[8] ? g.toggle(f[8].rect, traPort, pick(labPortugues, l)) : traPort;
    if (eng != traEng) {
        GameControles::Ingles = true;
        GameControles::Portugues = false;
    } else if (port != traPort) {
        GameControles::Ingles = false;
        GameControles::Portugues = true;
    }

    if (shown[9]) g.label(f[9].rect, f[9].picture);
    if (shown[10])
        GameControles::inerFator = g.horizontalSlider(f[10].rect, inerFator, panel::kInertiaLeft, panel::kInertiaRight);
    if (shown[11]) g.label(f[11].rect, f[11].picture);
    const float steering = carro ? carro->desFator : GameControles::desFator;
    if (shown[12])
        GameControles::desFator = g.horizontalSlider(f[12].rect, steering, panel::kSteeringLeft, panel::kSteeringRight);
}

OT_COMPONENT(OptPistaLines)
