// The credits upright laid out as they are lying down: one title band at the top of the
// screen, BACK under it at the left with the rocking car beside it, both on a band of the
// title's colour that the scrolling credits pass under. Lying down the scene stays as made.
#pragma once

#include "platform/Component.hpp"

#include <vector>

class ArranjoCreditos : public ot::ComponentT<ArranjoCreditos> {
public:
    static constexpr const char* kType = "ArranjoCreditos";

    ot::Node* barra = nullptr;  // the title band
    ot::Node* faixa = nullptr;  // the band under it, shown upright only
    std::vector<ot::Node*> voltar;  // the back buttons (one per language)
    ot::Node* carro = nullptr;  // the rocking car
    float margem = 1.5f;  // millimetres between the rows

    template <class V> void fields(V& v) {
        v("barra", barra);
        v("faixa", faixa);
        v("voltar", voltar);
        v("carro", carro);
        v("margem", margem);
    }

    void start() override;
    // After the buttons have grown for the screen: the rows placed, the band sized.
    void onGui() override;

private:
    struct Home {
        ot::Node* node;
        ot::Vec3 pos, scale;
    };
    std::vector<Home> homes_;
    bool started_ = false;
    bool wasUpright_ = false;
};
