// The options screen's 3D buttons arranged for the screen's shape. Lying down, the settings
// card takes the left of the screen: the unit buttons stand in a column under BACK at the
// right, each with its mark before it. Upright they keep the scene's row.
#pragma once

#include "platform/Component.hpp"

#include <vector>

class ArranjoOpcoes : public ot::ComponentT<ArranjoOpcoes> {
public:
    static constexpr const char* kType = "ArranjoOpcoes";

    ot::Node* unidades = nullptr;  // the unit buttons' group (marks and buttons as children)
    std::vector<ot::Node*> acima;  // lying down, the column stays below what these show (BACK)
    ot::Node* leitura = nullptr;  // and this (the test drive's readout) below the column
    ot::Vec3 lugarColuna{5.95f, 0.15f, -9};  // the group's place lying down
    float passo = 1.5f;  // from one unit's row to the next, lying down

    template <class V> void fields(V& v) {
        v("unidades", unidades);
        v("lugarColuna", lugarColuna);
        v("passo", passo);
        v("acima", acima);
        v("leitura", leitura);
    }

    void start() override;
    void update() override;
    // After the groups have grown for the screen (their frame steps): each moved down off
    // the one above it, as far as it must (upright too: the unit row under BACK).
    void onGui() override;

private:
    struct Home {
        ot::Node* node;
        ot::Vec3 row;
    };
    std::vector<Home> children_;
    ot::Vec3 groupRow_{0};
    bool started_ = false;
};
