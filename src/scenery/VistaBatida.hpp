// A crash lands on the whole view: a short white flash, then the camera shakes about its
// aim (a turn, not a slide, so near and far shake alike: the road, the cars and the
// backdrop). Three levels, read from the player car's crash pause as the smoke reads it:
// a pause that begins, or begins again with more time, is a new crash, and its time tells
// the level (2 s heavy, 1 s medium, 0.6 s light). The shake dies out with the square of
// the time left; the flash fades in a few frames.
#pragma once

#include "platform/Component.hpp"

class CarBehaviour;

class VistaBatida : public ot::ComponentT<VistaBatida> {
public:
    static constexpr const char* kType = "VistaBatida";

    CarBehaviour* car = nullptr;
    ot::Node* camera = nullptr;  // turned about its resting aim
    ot::Node* clarao = nullptr;  // the flash: an overlay over the whole view
    // Per level, light, medium, heavy: the shake's greatest turn (degrees), how long it
    // lasts, the flash's opacity.
    ot::Vec3 graus{0.22f, 0.5f, 1.1f};
    ot::Vec3 duracoes{0.25f, 0.45f, 0.7f};
    ot::Vec3 claroes{0.18f, 0.35f, 0.6f};
    float tempoClarao = 0.12f;  // seconds the flash takes to fade
    int nivel = 0;  // the last crash: 1 light, 2 medium, 3 heavy (0: none yet)
    float tempo = 0;  // seconds since it began

    template <class V> void fields(V& v) {
        v("car", car);
        v("camera", camera);
        v("clarao", clarao);
        v("graus", graus);
        v("duracoes", duracoes);
        v("claroes", claroes);
        v("tempoClarao", tempoClarao);
        v("nivel", nivel);
        v("tempo", tempo);
    }

    // The crash level a crash pause of this length starts (it may have run one frame).
    static int nivelDaPausa(float timePause) { return timePause > 1.3f ? 3 : timePause > 0.7f ? 2 : 1; }
    // The turn (pitch, yaw, roll, degrees) given to the camera now.
    ot::Vec3 giro() const { return giro_; }

    void start() override;
    void update() override;

private:
    bool wasPaused_ = false;
    float lastPause_ = 0;
    ot::Quat rest_{1, 0, 0, 0};
    ot::Vec3 giro_{0};
};
