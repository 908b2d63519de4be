// The window's way in: synthetic SDL events go through the window's translation and the
// shared host step, as in a window, and the first key, click, touch or pad button of a
// player takes the car back from `--autopilot`; the mouse moving alone does not.
#include "support/TestSupport.hpp"

#include "app/Host.hpp"
#include "autopilot/Takeover.hpp"
#include "platform/sdl/SdlEvents.hpp"
#include "track/PistaLines.hpp"

#include <SDL.h>

using namespace ot;
using namespace ot::test;

namespace {
SDL_Event keyDown(SDL_Scancode sc) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = sc;
    return e;
}
SDL_Event mouse(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    e.motion.x = e.button.x = 300;
    e.motion.y = e.button.y = 200;
    e.button.button = SDL_BUTTON_LEFT;
    return e;
}
SDL_Event fingerDown() {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.5f;
    e.tfinger.fingerId = 7;
    return e;
}
}  // namespace

TEST(WindowHandBack, APlayersEventThroughTheWindowsHostTakesTheCarBack) {
    struct Case {
        const char* what;
        SDL_Event ev;
        bool pad;  // pads are polled, not translated: the window sets their buttons as keys
        bool handsBack;
    } cases[] = {
        {"a key", keyDown(SDL_SCANCODE_SPACE), false, true},
        {"an arrow key", keyDown(SDL_SCANCODE_LEFT), false, true},
        {"a click", mouse(SDL_MOUSEBUTTONDOWN), false, true},
        {"a touch", fingerDown(), false, true},
        {"a pad button", SDL_Event{}, true, true},
        {"the mouse moving", mouse(SDL_MOUSEMOTION), false, false},
    };
    const SdlView view{1280, 720, 1280, 720};
    for (auto& c : cases) {
        auto e = makeEngine(6);
        load(*e, "PlayCarComum");
        autopilot::Takeover pilot(*e, autopilot::Autopilot::good(), true);
        Host host(*e);
        // A 144 Hz display: several refreshes per game frame, as a fast window has.
        for (int r = 0; r < 300; ++r) host.refresh(1.0 / 144.0);
        ASSERT_TRUE(pilot.driving()) << c.what;
        ASSERT_GT(find<PistaLines>(*e)->Velo, 0.2f) << c.what;
        if (c.pad) host.events.setKey(Key::PadA, true);
        else translateSdlEvent(c.ev, view, host.events);
        for (int r = 0; r < 6; ++r) host.refresh(1.0 / 144.0);
        EXPECT_EQ(!pilot.driving(), c.handsBack) << c.what;
        if (c.handsBack) {
            for (Key k : {Key::W, Key::S, Key::A, Key::D}) EXPECT_FALSE(e->input.physicalKey(k)) << c.what;
        }
    }
}
