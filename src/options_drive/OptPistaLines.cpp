#include "options_drive/OptPistaLines.hpp"

#include "dashboard/DigitDisplay.hpp"
#include "options_drive/OptCarBehaviour.hpp"
#include "options_drive/SettingsPanel.hpp"
#include "platform/Gui.hpp"
#include "platform/Input.hpp"
#include "screens/TelaOptions.hpp"
#include "state/GameControles.hpp"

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
    if (btBack && btBack->object()) btBack->object()->setActive(english);
    if (btVoltar && btVoltar->object()) btVoltar->object()->setActive(!english);
}

void OptPistaLines::setCurveFromSlider(float value) { posC = ot::roundToInt(value); }

void OptPistaLines::onGui() {
    ot::Gui& g = gui();
    SettingsPanelLayout L = settingsPanelLayout(g.screenWidth(), g.screenHeight());
    separateLanguageToggles(L, g.screenWidth());
    // The options screen hands the focus over with Tab; here Left and Right change the
    // focused control and Enter or pad A presses it.
    const ot::Input& in = input();
    ot::GuiNav nav;
    nav.dec = in.key(ot::Key::Left) || in.physicalKey(ot::Key::PadLeft);
    nav.inc = in.key(ot::Key::Right) || in.physicalKey(ot::Key::PadRight);
    nav.activate = in.keyDown(ot::Key::Return) || in.physicalDown(ot::Key::PadA);
    g.navigate(nav, -1);

    // The pictures above the language toggles still use the language of the last pass.
    g.label(L.musicLabel, pick(labMusicVol, l));
    GameControles::musicVol =
        g.horizontalSlider(L.musicSlider, musicVol, panel::kVolumeLeft, panel::kVolumeRight);
    g.label(L.soundLabel, pick(labSoundVol, l));
    GameControles::soundVol =
        g.horizontalSlider(L.soundSlider, soundVol, panel::kVolumeLeft, panel::kVolumeRight);
    g.label(L.curvesLabel, pick(labCurvas, l));
    setCurveFromSlider(
        g.horizontalSlider(L.curvesSlider, static_cast<float>(posC), panel::kCurveLeft, panel::kCurveRight, 1));
    selCurvas = g.toggle(L.autoCurves, selCurvas, " Auto Curves");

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
    const bool eng = g.toggle(L.english, traEng, pick(labIngles, l));
    const bool port = g.toggle(L.portugues, traPort, pick(labPortugues, l));
    if (eng != traEng) {
        GameControles::Ingles = true;
        GameControles::Portugues = false;
    } else if (port != traPort) {
        GameControles::Ingles = false;
        GameControles::Portugues = true;
    }

    g.label(L.inertiaLabel, pick(labInercia, l));
    GameControles::inerFator =
        g.horizontalSlider(L.inertiaSlider, inerFator, panel::kInertiaLeft, panel::kInertiaRight);
    g.label(L.steeringLabel, pick(labDirecao, l));
    const float steering = carro ? carro->desFator : GameControles::desFator;
    GameControles::desFator =
        g.horizontalSlider(L.steeringSlider, steering, panel::kSteeringLeft, panel::kSteeringRight);
}

OT_COMPONENT(OptPistaLines)
