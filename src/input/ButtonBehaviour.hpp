// A 3D menu button's looks and sounds: normal, hovered and pressed materials, and the
// hover, press and release sounds on the button's own audio source.
#pragma once

#include "platform/Component.hpp"

class ButtonBehaviour : public ot::ComponentT<ButtonBehaviour> {
public:
    static constexpr const char* kType = "ButtonBehaviour";

    ot::Material* normalButton = nullptr;
    ot::Material* pressButton = nullptr;
    ot::Material* overButton = nullptr;
    ot::SoundClip* soundOver = nullptr;
    ot::SoundClip* soundUp = nullptr;
    ot::SoundClip* soundDown = nullptr;
    // Latches: the hover sound has played in this hover spell; the press sound has played
    // since the last click on this button. sndUp is kept for the scene files but unused.
    int sndOver = 0;
    int sndUp = 0;
    int sndDown = 0;
    bool isMouseOver = false;
    ot::Renderer* rendererButton = nullptr;

    template <class V> void fields(V& v) {
        v("normalButton", normalButton);
        v("pressButton", pressButton);
        v("overButton", overButton);
        v("soundOver", soundOver);
        v("soundUp", soundUp);
        v("soundDown", soundDown);
        v("sndOver", sndOver);
        v("sndUp", sndUp);
        v("sndDown", sndDown);
        v("isMouseOver", isMouseOver);
        v("rendererButton", rendererButton);
    }
    template <class M> static void messages(M& m) {
        m("OnMouseOver", &ButtonBehaviour::OnMouseOver);
        m("IsClickInDw", &ButtonBehaviour::IsClickInDw);
        m("OnClick", &ButtonBehaviour::OnClick);
    }

    void start() override;
    void update() override;
    void OnMouseOver();
    void IsClickInDw();
    void OnClick();

private:
    void look(const ot::Material* m);
    void playSound(ot::SoundClip* clip);
};
