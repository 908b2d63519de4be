// The options screen's test track: the race's road strip, curve table, throttle and gear
// ladder (TrackCore), with a one-step brake, a curve level set by the settings panel or by
// timed auto curves, and no day clock, background or camera rig. It also drives the test
// speedometer and gear digits, the screen's background and back button by language, and
// draws the settings panel.
#pragma once

#include "options_drive/SettingsPanel.hpp"
#include "platform/Component.hpp"
#include "platform/Gui.hpp"
#include "track/TrackCore.hpp"

#include <string>
#include <vector>

class OptCarBehaviour;
namespace ot {
class Gui;
struct FitItem;
}  // namespace ot

class OptPistaLines : public ot::ComponentT<OptPistaLines>, public TrackCore {
public:
    static constexpr const char* kType = "OptPistaLines";

    // Scene references.
    OptCarBehaviour* carro = nullptr;
    std::vector<ot::Node*> digKmh;  // 0 units, 1 tens, 2 hundreds
    ot::Node* digMarcha = nullptr;
    ot::Node* simbKm = nullptr;
    std::vector<ot::Texture*> labMarcha;  // the readout's gear caption, by language
    ot::Node* fundoTela = nullptr;
    ot::Node* btBack = nullptr;
    ot::Node* btVoltar = nullptr;
    std::vector<ot::Texture*> nPre;  // digits 0..9, 10 = reverse
    ot::Texture* txtKmh = nullptr;
    ot::Texture* txtMph = nullptr;
    std::vector<ot::Texture*> txtFundo;  // 0 English, 1 Portuguese
    std::vector<ot::Texture*> labDirecao, labCurvas, labInercia, labSoundVol, labMusicVol, labIngles, labPortugues;
    ot::Texture* txtCar = nullptr;
    ot::Texture* txtRe = nullptr;
    ot::SoundClip* motorPara = nullptr;

    // Values.
    float soundVol = 0;
    float musicVol = 0;
    std::string numKmh;
    int Kmh = 0;
    int ps = 0;
    float timeCurvas = 3;
    bool selCurvas = false;
    bool posDir = true;
    bool traEng = true;
    bool traPort = false;
    int l = 0;
    int x = 0;
    float Xn = 0, Wn = 0, V1 = 0, V2 = 0;
    int Mph = 0;

    template <class V> void fields(V& v) {
        v("carro", carro);
        v("digKmh", digKmh);
        v("digMarcha", digMarcha);
        v("simbKm", simbKm);
        v("fundoTela", fundoTela);
        v("btBack", btBack);
        v("btVoltar", btVoltar);
        v("nPre", nPre);
        v("txtKmh", txtKmh);
        v("txtMph", txtMph);
        v("txtFundo", txtFundo);
        v("labDirecao", labDirecao);
        v("labCurvas", labCurvas);
        v("labInercia", labInercia);
        v("labSoundVol", labSoundVol);
        v("labMusicVol", labMusicVol);
        v("labIngles", labIngles);
        v("labPortugues", labPortugues);
        v("labMarcha", labMarcha);
        v("txtCar", txtCar);
        v("txtRe", txtRe);
        v("motorPara", motorPara);
        trackFields(v);
        v("soundVol", soundVol);
        v("musicVol", musicVol);
        v("numKmh", numKmh);
        v("Kmh", Kmh);
        v("ps", ps);
        v("timeCurvas", timeCurvas);
        v("selCurvas", selCurvas);
        v("posDir", posDir);
        v("traEng", traEng);
        v("traPort", traPort);
        v("l", l);
        v("x", x);
        v("Xn", Xn);
        v("Wn", Wn);
        v("V1", V1);
        v("V2", V2);
        v("Mph", Mph);
    }

    void start() override;
    void update() override;
    void onGui() override;

    // Acelera comes from TrackCore unchanged. The test brake is a single step: no grass,
    // no second step, and the curve level is left alone.
    void Freia();

    // The curve slider's value becomes a whole level, halves to even.
    void setCurveFromSlider(float value);
    // The tilt steering toggle's words; after the browser refused the sensor, that instead.
    static const char* tiltText(int language, bool refused = false);

private:
    // How far the settings scroll, pixels, where the card cannot show them all at once.
    float scroll_ = 0;
    float scrollMax_ = 0;
    float scrollShown_ = 1;  // the share of the list in view
    // A swipe on the card: a press that moves up or down more than sideways scrolls the list
    // and leaves the control it began on as it was.
    struct Swipe {
        bool on = false, scrolling = false, restore = false;
        float x0 = 0, y0 = 0, scroll0 = 0;
        float musicVol = 0, soundVol = 0, inerFator = 0, desFator = 0;
        int posC = 0;
        int width = 0, height = 0;  // the screen it began on
    } swipe_;
    // Where the card goes: clear of the title, the 3D buttons, the speed readout, the touch
    // regions and the system's edges; the test drive stays in view beside or under it.
    ot::Rect cardArea(const ot::Gui& g) const;
    void swipe(ot::Gui& g, const SettingsCard& card);
    void drawSettings(ot::Gui& g, const SettingsCard& card);
    ot::GuiNav keys() const;
    // The test drive's readout shows the gear beside the speed: its caption stands left of the
    // gear's digit, or above it where the settings card leaves no room (empty when there is
    // no readout on the screen).
    ot::Rect gearCaption(const ot::Gui& g, const ot::Rect& card) const;
    void speedometer();
    void autoCurves();
    void languageLooks();
    static ot::Texture* pick(const std::vector<ot::Texture*>& looks, int index);
    // The auto-curves caption in the language of that index.
    static const char* autoCurvesText(int language);
};
