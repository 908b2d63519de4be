// The window's SDL event translation, fed synthetic events (no window), and its pads.
#include "platform/sdl/SdlEvents.hpp"
#include "platform/sdl/SdlPads.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

using namespace ot;

namespace {

// The event is zeroed first, so fields a test does not set, such as key.repeat, read as 0. mod
// takes KMOD_ bits, and 0 means no modifier is held.
SDL_Event key(Uint32 type, SDL_Scancode sc, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    return e;
}

// SDL keeps motion and button data in different members of one union, so the position and device
// id must go into the member that matches type. Any type other than motion is filled in as a left
// button event. which is 0 for an ordinary mouse; SDL_TOUCH_MOUSEID marks an event SDL made from a
// touch.
SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
    }
    return e;
}

// x and y are fractions of the window, 0 to 1, not pixels. The default id is not zero, so a
// touchId check can tell a copied id from an untouched field.
SDL_Event finger(Uint32 type, float x, float y, SDL_FingerID id = 3) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.fingerId = id;
    return e;
}

}  // namespace

TEST(SdlEvents, PositionsAreDrawablePixelsFromTheBottomLeft) {
    // A HiDPI window: 640x360 window units, a 1280x720 drawable.
    const SdlView hidpi{640, 360, 1280, 720};
    InputQueue q;
    // The scale is 1280 / 640 = 2 on both axes and y is turned over: x = 100 * 2 = 200, y = 720 -
    // 60 * 2 = 600.
    translateSdlEvent(mouse(SDL_MOUSEMOTION, 100, 60), hidpi, q);
    ASSERT_EQ(q.pending().size(), 1u);
    EXPECT_EQ(q.pending()[0].pos, Vec2(200, 600));
    q.clear();
    translateSdlEvent(mouse(SDL_MOUSEBUTTONDOWN, 320, 0), hidpi, q);
    ASSERT_EQ(q.pending().size(), 2u);  // the press's own position, then the button
    EXPECT_EQ(q.pending()[0].pos, Vec2(640, 720));
    EXPECT_EQ(q.pending()[1].kind, InputEvent::Button);
    EXPECT_TRUE(q.pending()[1].down);

    // Fingers come as fractions of the window with y downward.
    q.clear();
    // 0.25 of 1280 is 320 across; 0.25 of 720 is 180 from the top, which is 540 from the bottom.
    // The move to y = 1.0 is the lower edge and so comes out as 0.
    translateSdlEvent(finger(SDL_FINGERDOWN, 0.25f, 0.25f), hidpi, q);
    translateSdlEvent(finger(SDL_FINGERMOTION, 0.5f, 1.0f), hidpi, q);
    translateSdlEvent(finger(SDL_FINGERUP, 0.5f, 1.0f), hidpi, q);
    ASSERT_EQ(q.pending().size(), 3u);
    EXPECT_EQ(q.pending()[0].phase, TouchPhase::Began);
    EXPECT_EQ(q.pending()[0].pos, Vec2(320, 540));
    EXPECT_EQ(q.pending()[0].touchId, 3);
    EXPECT_EQ(q.pending()[1].phase, TouchPhase::Moved);
    EXPECT_EQ(q.pending()[1].pos, Vec2(640, 0));
    EXPECT_EQ(q.pending()[2].phase, TouchPhase::Ended);
}

TEST(SdlEvents, MouseEventsMadeUpFromTouchesAreDropped) {
    const SdlView view{800, 480, 800, 480};
    InputQueue q;
    // SDL can report one touch both as a finger and as a mouse event; if both were queued, a tap
    // would act twice.
    for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP})
        translateSdlEvent(mouse(type, 10, 10, SDL_TOUCH_MOUSEID), view, q);
    EXPECT_TRUE(q.pending().empty());
    translateSdlEvent(mouse(SDL_MOUSEBUTTONDOWN, 10, 10), view, q);  // a real mouse
    EXPECT_FALSE(q.pending().empty());
}

TEST(SdlEvents, KeysShortcutsFocusAndQuit) {
    const SdlView view;
    struct Case {
        SDL_Event ev;
        SdlAction action;
        int queued;  // input events queued
    } cases[] = {
        {key(SDL_KEYDOWN, SDL_SCANCODE_W), SdlAction::None, 1},
        {key(SDL_KEYDOWN, SDL_SCANCODE_RETURN), SdlAction::None, 1},
        // Alt+Enter is the window's: fullscreen, and no Enter for the game.
        {key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT), SdlAction::ToggleFullscreen, 0},
        {key(SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_LALT), SdlAction::None, 0},
        {key(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER, KMOD_RALT), SdlAction::ToggleFullscreen, 0},
        // F11 toggles and still reaches the game.
        {key(SDL_KEYDOWN, SDL_SCANCODE_F11), SdlAction::ToggleFullscreen, 1},
        {key(SDL_KEYDOWN, SDL_SCANCODE_F5), SdlAction::None, 0},  // not a game key
    };
    // A fresh queue for each case, so the count belongs to that event alone.
    for (auto& c : cases) {
        InputQueue q;
        EXPECT_EQ(translateSdlEvent(c.ev, view, q), c.action) << c.ev.key.keysym.scancode;
        EXPECT_EQ(static_cast<int>(q.pending().size()), c.queued) << c.ev.key.keysym.scancode;
    }

    // This queue is shared by the checks that follow: its final size of 2, the text and the focus
    // loss, also proves that the repeated F11 queued nothing.
    InputQueue q;
    SDL_Event repeat = key(SDL_KEYDOWN, SDL_SCANCODE_F11);
    repeat.key.repeat = 1;
    EXPECT_EQ(translateSdlEvent(repeat, view, q), SdlAction::None);  // holding F11 toggles once

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // "ç" takes two bytes in UTF-8, so the comparison below also shows that a character is not cut
    // in half.
    std::strcpy(text.text.text, "ç");
    translateSdlEvent(text, view, q);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    translateSdlEvent(focus, view, q);
    ASSERT_EQ(q.pending().size(), 2u);
    EXPECT_EQ(q.pending()[0].text, "ç");
    EXPECT_EQ(q.pending()[1].kind, InputEvent::FocusLost);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(translateSdlEvent(quit, view, q), SdlAction::Quit);
}

namespace {
struct Motors {
    int calls = 0;
    Uint16 low = 0, high = 0;
};
// SDL hands back the desc.userdata pointer as user, which is how the motor values reach the test's
// own Motors. Returning 0 tells SDL that the rumble worked.
int SDLCALL onRumble(void* user, Uint16 low, Uint16 high) {
    auto* m = static_cast<Motors*>(user);
    ++m->calls;
    m->low = low;
    m->high = high;
    return 0;
}
}  // namespace

TEST(SdlPads, AVirtualPadsButtonsReachTheQueueAndItsMotorsRumble) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    // Must outlive the attached pad, because SDL keeps only its address in userdata.
    Motors motors;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    desc.userdata = &motors;
    desc.Rumble = onRumble;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    {
        // The inner scope closes the pads before the device is detached and the subsystem shut
        // down.
        SdlPads pads;
        pads.open(index);
        ASSERT_EQ(pads.count(), 1u);
        SDL_Joystick* j = SDL_JoystickOpen(index);  // the virtual side, to press buttons
        ASSERT_NE(j, nullptr);
        // The virtual button's new state is applied only when SDL updates, so the order is set,
        // update, then refresh into the queue.
        SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_A, 1);
        SDL_GameControllerUpdate();
        InputQueue q;
        pads.refresh(q);
        EXPECT_TRUE(q.physicalKey(Key::PadA));
        pads.rumble(0.5f, 200);
        EXPECT_EQ(motors.calls, 1);
        // Half of 65535 is 32767.5, about 0x7FFF; the tolerance of 2 allows for either rounding.
        EXPECT_NEAR(motors.low, 0x7FFF, 2);
        EXPECT_EQ(motors.low, motors.high);
        SDL_JoystickClose(j);
    }
    SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}
