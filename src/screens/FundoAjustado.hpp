// A screen's background picture filling the whole screen at any shape. The picture is shown
// whole (its title never leaves the screen) and as large as the screen allows; the rest of
// the screen carries on its edge pixels: its sky bands and ground to the sides of a wide
// screen, its road below it on a tall one. Goes on the background object.
#pragma once

#include "platform/Component.hpp"

class FundoAjustado : public ot::ComponentT<FundoAjustado> {
public:
    static constexpr const char* kType = "FundoAjustado";

    // The picture's width over its height; 0 takes it from the scale the scene gives.
    float aspecto = 0;

    template <class V> void fields(V& v) { v("aspecto", aspecto); }

    void start() override;
    void update() override;
    // Lays the background out for a screen of that size (pixels).
    void fit(ot::Vec2 screen);

private:
    ot::Vec3 scale0_{1};
    bool started_ = false;
};
