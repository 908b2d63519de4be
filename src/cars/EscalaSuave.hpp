// Opponents that grow smoothly as they come nearer. The car's node keeps the stepped size and
// height of its depth table; its body, a child, is scaled and lifted so that what is drawn
// follows a smooth curve through the middle of each step instead of jumping by a fifth at
// every whole unit of depth. Runs after the opponent's own step, on the same object.
#pragma once

#include "platform/Component.hpp"

#include <vector>

class EscalaSuave : public ot::ComponentT<EscalaSuave> {
public:
    static constexpr const char* kType = "EscalaSuave";

    ot::Node* opCar = nullptr;  // the node the depth table scales
    ot::Node* corpo = nullptr;  // its child that is drawn
    // The table's heights, farthest step first (the race's road by default; the options
    // screen's test road lies lower).
    std::vector<float> alturas{-1.796f, -1.78f, -1.77f, -1.76f, -1.745f, -1.73f, -1.714f, -1.7f};

    template <class V> void fields(V& v) {
        v("opCar", opCar);
        v("corpo", corpo);
        v("alturas", alturas);
    }

    void update() override { place(); }
    // Size and lift the body for the node's depth now (also run by the opponent's own step,
    // which needs the body as drawn to find where it meets the player's car).
    void place();

    // The smooth size at depth z, and the smooth height for a table of 8 step heights.
    static float scaleAt(float z);
    static float heightAt(float z, const std::vector<float>& heights);
};
