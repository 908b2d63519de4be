// The demo race of the main menu, and the process-wide word on who drives.
//
// DemoState::running is true while the menu's demo race is on; DemoState::pilotDrove while
// the autopilot of `overtake --autopilot` has driven (some of) the current race. A race for
// which notThePlayers() holds is not the player's: it must not count as a played race.
//
// The menu starts the demo (DemoState::begin, then the race scene); the race scene's
// DemoRace component drives it with the autopilot, shows the "DEMO" sign, and on any input
// of a player, or when the demo has run its time or its race is lost, ends it
// (DemoState::end) and goes back to the menu. The results a finished race left in the
// process-wide state are kept aside for the demo's time and put back afterwards.
#pragma once

#include "autopilot/Autopilot.hpp"
#include "platform/Component.hpp"
#include "platform/Math.hpp"

#include <string>
#include <vector>

class PistaLines;

struct DemoState {
    static inline bool running = false;
    static inline bool pilotDrove = false;
    static bool notThePlayers() { return running || pilotDrove; }

    // Seconds of a quiet menu before the demo starts, and the demo's own length.
    static constexpr float kIdleSeconds = 30.0f;
    static constexpr float kDemoSeconds = 90.0f;

    static void begin();  // keeps the published results aside, sets running
    static void end();  // puts them back, clears running
    // Makes the records ask notThePlayers() before a race counts (done at start-up too).
    static void hookRecords();

private:
    struct Results {
        int cars, pontos, fase, maxKmh, numBand;
        std::string strPts;
        bool maxKmhInKmh;
    };
    static inline Results kept_{0, 0, 0, 0, 0, {}, true};
};

// Any sign of a player on the input model this frame: a key or pad button held or pressed
// other than the ones in `own` (W, S, A, D as the autopilot holds them; null for none), a
// click, a touch, typed text, or the pointer moved away from `lastPointer` (updated).
bool playerInput(const ot::Input& in, const bool* own, ot::Vec2& lastPointer);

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
