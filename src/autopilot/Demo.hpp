// The demo race of the main menu (the word on who drives is state/DemoState.hpp).
//
// The menu starts the demo (DemoState::begin, then the race scene); the race scene's
// DemoRace component drives it with the autopilot, shows the "DEMO" sign, and on any input
// of a player, or when the demo has run its time or its race is lost, ends it
// (DemoState::end) and goes back to the menu. The results a finished race left in the
// process-wide state are kept aside for the demo's time and put back afterwards.
#pragma once

#include "autopilot/Autopilot.hpp"
#include "platform/Component.hpp"
#include "input/PlayerInput.hpp"
#include "platform/Math.hpp"
#include "state/DemoState.hpp"

#include <string>
#include <vector>

class PistaLines;

class DemoRace : public ot::ComponentT<DemoRace> {
public:
    static constexpr const char* kType = "DemoRace";

    PistaLines* pista = nullptr;
    ot::Node* sinal = nullptr;  // the "DEMO" sign, shown only during the demo
    std::vector<ot::Texture*> txtSinal;  // by language: 0 English, 1 Portuguese
    // Under the sign, how to take the car, in the words of the input used last; by language.
    ot::Node* convite = nullptr;
    std::vector<ot::Texture*> txtTeclas;  // "PRESS ANY KEY TO PLAY"
    std::vector<ot::Texture*> txtToque;  // "TAP TO PLAY"
    std::vector<ot::Texture*> txtControle;  // "PRESS ANY BUTTON TO PLAY"

    template <class V> void fields(V& v) {
        v("pista", pista);
        v("sinal", sinal);
        v("txtSinal", txtSinal);
        v("convite", convite);
        v("txtTeclas", txtTeclas);
        v("txtToque", txtToque);
        v("txtControle", txtControle);
    }

    void start() override;
    void update() override;

private:
    void invite(size_t language);
    autopilot::Autopilot pilot_{autopilot::Autopilot::good()};
    float time_ = 0;
    ot::Vec2 lastPointer_{0};
    bool first_ = true;
};
