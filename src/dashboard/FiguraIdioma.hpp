// Pictures with words that follow the language setting: each target shows its English or its
// Portuguese picture (the dashboard's labels, the goal card).
#pragma once

#include "platform/Component.hpp"

#include <vector>

class FiguraIdioma : public ot::ComponentT<FiguraIdioma> {
public:
    static constexpr const char* kType = "FiguraIdioma";

    std::vector<ot::Node*> alvos;
    std::vector<ot::Texture*> ingles;  // by target
    std::vector<ot::Texture*> portugues;  // by target

    template <class V> void fields(V& v) {
        v("alvos", alvos);
        v("ingles", ingles);
        v("portugues", portugues);
    }

    void start() override { update(); }
    void update() override;
};
