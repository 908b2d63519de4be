// The pause panel over the race: Escape released pauses; a GUI panel with the speed unit,
// the music, sound, inertia and steering sliders, resume and main menu. Every setting is
// written straight into the process-wide state, so it acts at once.
#pragma once

#include "platform/Component.hpp"
#include "platform/Gui.hpp"

#include <vector>

class CarBehaviour;
class PistaLines;

class TelaPauseGame : public ot::ComponentT<TelaPauseGame> {
public:
    static constexpr const char* kType = "TelaPauseGame";

    ot::SceneObject* HUDPause = nullptr;  // overlay dimming the race while paused
    CarBehaviour* car = nullptr;  // kept for the scene; the panel needs no car
    PistaLines* pista = nullptr;  // its engine sound is muted while paused
    ot::Texture* labSelect = nullptr;
    ot::Texture* labNoSelect = nullptr;
    ot::Texture* btnKmh = nullptr;
    ot::Texture* btnMph = nullptr;
    std::vector<ot::Texture*> btnBack;  // by language: 0 English, 1 Portuguese
    std::vector<ot::Texture*> btnMain;
    std::vector<ot::Texture*> labGamePaused;
    std::vector<ot::Texture*> labInercia;
    std::vector<ot::Texture*> labDirecao;
    std::vector<ot::Texture*> labSoundVol;
    std::vector<ot::Texture*> labMusicVol;
    ot::Texture* btnPausa = nullptr;  // the touch pause button's picture
    float inerFator = 0;
    float desFator = 0;
    float soundVol = 0;
    float musicVol = 0;

    template <class V> void fields(V& v) {
        v("HUDPause", HUDPause);
        v("car", car);
        v("pista", pista);
        v("labSelect", labSelect);
        v("labNoSelect", labNoSelect);
        v("btnKmh", btnKmh);
        v("btnMph", btnMph);
        v("btnBack", btnBack);
        v("btnMain", btnMain);
        v("labGamePaused", labGamePaused);
        v("labInercia", labInercia);
        v("labDirecao", labDirecao);
        v("labSoundVol", labSoundVol);
        v("labMusicVol", labMusicVol);
        v("btnPausa", btnPausa);
        v("inerFator", inerFator);
        v("desFator", desFator);
        v("soundVol", soundVol);
        v("musicVol", musicVol);
        v("l", l);
        v("traEng", traEng);
        v("traPort", traPort);
    }

    void update() override;
    void onGui() override;

    // The touch player's pause button, in the top right corner of the safe area (what the
    // dashboard keeps clear of).
    static ot::Rect pauseButtonRect(const ot::Gui& g);

    // Where the panel's controls go on a screen, named as they are drawn. Rows are a finger
    // tall at least; RESUME is the largest; captions stand beside their sliders where the
    // row is wide enough for both, else over them.
    struct Slots {
        ot::Rect title;
        ot::Rect kmhMark, mphMark, kmh, mph;
        ot::Rect musicCaption, music, soundCaption, sound;
        ot::Rect inertiaCaption, inertia, steeringCaption, steering;
        ot::Rect resume, mainMenu;
    };
    Slots slots(const ot::Gui& g) const;

private:
    int l = 0;  // language index: 0 English, 1 Portuguese
    bool traEng = false;
    bool traPort = false;

    void Volta();
    void muteTrack(bool mute);
    ot::GuiNav keys() const;
    void opened(ot::Gui& g);
    void pauseButton(ot::Gui& g);
    bool shownLastPass_ = false;  // the panel was drawn in the last GUI pass
    void drawUnits(ot::Gui& g, const Slots& s);
    void drawSliders(ot::Gui& g, const Slots& s);
    void drawLeaving(ot::Gui& g, const Slots& s);
    bool pausedBefore_ = false;  // paused when this frame began
    bool backArmed_ = false;  // the pad's B went down while paused
    // The panel's controls that take the focus, in pass order: km/h, mph, four sliders,
    // resume, main menu. The panel opens with resume focused.
    static constexpr int kResumeFocus = 6;
};
