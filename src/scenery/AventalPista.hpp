// The apron's shoulders. The road's bars narrow into the distance faster than perspective
// alone, so the road under the camera, carried on from the first bar, widens towards the
// camera, and the kerbs there follow its edges. The apron itself is one plain rectangle as
// wide as the first bar; a strip on each side, laid along the widening edge, closes the
// wedge between the rectangle and the kerb. Seen only where the view reaches under the camera
// (an upright screen).
#pragma once

#include "platform/Component.hpp"

#include <vector>

class PistaLines;

class AventalPista : public ot::ComponentT<AventalPista> {
public:
    static constexpr const char* kType = "AventalPista";

    PistaLines* pista = nullptr;
    std::vector<ot::Node*> lados;  // the left and the right strip
    float antes = 4.8f;  // depth the apron reaches before the first bar
    float margem = 0.3f;  // how far a strip reaches in over the rectangle

    template <class V> void fields(V& v) {
        v("pista", pista);
        v("lados", lados);
        v("antes", antes);
        v("margem", margem);
    }

    void update() override;
};
