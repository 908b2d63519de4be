#include "dashboard/ControlsHint.hpp"

#include "platform/Engine.hpp"
#include "platform/Gui.hpp"
#include "screens/ScreenUtil.hpp"
#include "state/GameControles.hpp"
#include "state/Recordes.hpp"

void ControlsHint::start() {
    // A race nobody plays (the menu's demo, the autopilot) is no player's first race.
    if (shown || (Recordes::corridaDemo && Recordes::corridaDemo())) return;
    shown = true;
    left_ = seconds;
}

void ControlsHint::update() {
    // Real seconds of racing: the pause stops the count (its time scale is 0 then).
    if (left_ > 0 && !GameControles::gamePausado) left_ -= engine().time.unscaledDeltaTime();
}

ot::Rect ControlsHint::place(int width, int height) {
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    return ot::Rect{W * 0.05f, H * 0.325f, W * 0.9f, H * 0.105f};
}

void ControlsHint::onGui() {
    if (left_ <= 0 || GameControles::gamePausado) return;
    const int l = GameControles::Ingles ? 0 : 1;
    const ot::InputDevice used = input().lastDevice();
    const std::vector<ot::Texture*>& pictures = used == ot::InputDevice::Pad     ? pad
                                                : used == ot::InputDevice::Touch ? touch
                                                                                 : keys;
    ot::Gui& g = gui();
    g.label(place(g.screenWidth(), g.screenHeight()), screens::pick(pictures, l), true);
}

OT_COMPONENT(ControlsHint)
