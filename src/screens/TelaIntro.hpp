// The intro: the camera drops into place, a car drives in with its wheels spinning while the
// title logo sweeps in, the logo drifts back, and 4.3 s after the logo first came within
// z 6.2 the main menu is loaded. Everything moves by fixed steps per frame; only the
// countdown runs on the frame time.
#pragma once

#include "platform/Component.hpp"

class TelaIntro : public ot::ComponentT<TelaIntro> {
public:
    static constexpr const char* kType = "TelaIntro";
    static constexpr float kTimeSair = 4.3f;

    ot::Node* TRAVOK = nullptr;  // the title logo
    ot::Node* rodasF = nullptr;
    ot::Node* rodasTD = nullptr;
    ot::Node* rodasTE = nullptr;
    ot::Node* car = nullptr;
    ot::Node* camer = nullptr;
    ot::Node* fumacera = nullptr;  // the smoke cloud
    ot::SoundClip* vuum = nullptr;  // the car's pass
    ot::SoundClip* buum = nullptr;  // the logo's arrival
    float timeSair = kTimeSair;
    bool chegou = false;  // the logo has come nearest
    bool acionaTime = false;  // the countdown has started

    template <class V> void fields(V& v) {
        v("TRAVOK", TRAVOK);
        v("rodasF", rodasF);
        v("rodasTD", rodasTD);
        v("rodasTE", rodasTE);
        v("car", car);
        v("camer", camer);
        v("fumacera", fumacera);
        v("vuum", vuum);
        v("buum", buum);
        v("timeSair", timeSair);
        v("chegou", chegou);
        v("acionaTime", acionaTime);
    }

    void start() override;
    void update() override;

private:
    void playClip(ot::SoundClip* clip);
};
