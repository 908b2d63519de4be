// Words in the 3D scene (the credits' lines) sized for the screen they are seen on: on a
// dense phone the picture grows, from its left edge towards the right of the screen, until
// its capitals are 2 mm tall or the screen's width is used up. On a wide screen the words
// keep right of a line (the car and the back button stand to their left) when they reach
// their size there; otherwise, and on a tall screen, they may use the whole width. Goes on
// the object whose picture holds the words.
#pragma once

#include "platform/Component.hpp"

class PalavrasAjustadas : public ot::ComponentT<PalavrasAjustadas> {
public:
    static constexpr const char* kType = "PalavrasAjustadas";

    float esquerda = -1e9f;  // world x the words keep right of on a screen wider than tall
    float margem = 1.5f;  // millimetres kept clear at the screen's edges

    template <class V> void fields(V& v) {
        v("esquerda", esquerda);
        v("margem", margem);
    }

    void start() override;
    void update() override;
    void fit(ot::Vec2 screen, float dpi);

private:
    ot::Vec3 scale0_{1};
    float left0_ = 0;  // the picture's left edge as the scene placed it, camera x
    bool started_ = false;
};
