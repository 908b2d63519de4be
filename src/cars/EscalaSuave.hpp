// Opponents that grow smoothly as they come nearer. The car's node keeps the stepped size and
// height of its depth table; its body, a child, is scaled and lifted so that what is drawn
// follows a smooth curve through the middle of each step instead of jumping by a fifth at
// every whole unit of depth. Runs after the opponent's own step, on the same object.
#pragma once

#include "platform/Component.hpp"

class EscalaSuave : public ot::ComponentT<EscalaSuave> {
public:
    static constexpr const char* kType = "EscalaSuave";

    ot::Node* opCar = nullptr;  // the node the depth table scales
    ot::Node* corpo = nullptr;  // its child that is drawn

    template <class V>
    void fields(V& v) {
        v("opCar", opCar);
        v("corpo", corpo);
    }

    void update() override;

    // The smooth size and height at depth z.
    static float scaleAt(float z);
    static float heightAt(float z);
};
