// Signs over the race (the menu's demo, a watched run) laid out under the middle of the
// dashboard wherever it is, each as wide as its words, grown until they read and kept inside
// the screen's width. Signs the scene puts at one height show one at a time: one place.
#pragma once

#include "platform/Component.hpp"
#include "platform/Math.hpp"

#include <vector>

class ArranjoPainel;

class SinalSobPainel : public ot::ComponentT<SinalSobPainel> {
public:
    static constexpr const char* kType = "SinalSobPainel";

    ArranjoPainel* painel = nullptr;
    std::vector<ot::Node*> sinais;  // top to bottom, as the scene stacks them
    float palavrasMm = 2.6f;
    float folga = 0.05f;  // between the dashboard and a sign, and between two signs

    template <class V> void fields(V& v) {
        v("painel", painel);
        v("sinais", sinais);
        v("palavrasMm", palavrasMm);
        v("folga", folga);
    }

    void start() override;
    void update() override;

private:
    struct Piece {
        ot::Node* node;
        ot::Vec3 pos, scale;
    };
    std::vector<Piece> pieces_;
};
