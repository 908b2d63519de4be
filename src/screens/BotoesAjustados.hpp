// 3D buttons and words sized for the screen they are seen on. On a dense phone, or upright,
// the menu buttons can come out smaller than a finger or their words too small to read: the
// group (this node with everything under it) grows around this node's place until every
// active button is at least 7 mm on its short side and all its words have capitals of 2 mm,
// around the middle of what it shows and as far as its room on the screen allows, and then
// moves, as little as it must, to stay whole in that room. Larger buttons and words stay
// as the scene made them.
#pragma once

#include "platform/Component.hpp"

#include <vector>

class BotoesAjustados : public ot::ComponentT<BotoesAjustados> {
public:
    static constexpr const char* kType = "BotoesAjustados";

    float margem = 1.5f;  // millimetres kept clear at the screen's edges
    float esquerda = -1e9f;  // world x the group keeps right of (the menu's records: right of its buttons)
    // Upright, the group goes under what this node shows instead, centred across the screen
    // (the menu's records under its buttons, where they can be wide); esquerda then applies
    // only lying down.
    ot::Node* abaixoDe = nullptr;
    // Lying down too, the group keeps under what abaixoDe shows, moved down only as far as it
    // must (the game-over buttons under its results, however much these grew for their words).
    bool abaixoSempre = false;
    // Upright, the buttons of a row stand one under another instead (left one first), where
    // a row across the screen leaves them too small for a finger.
    bool colunaDeEmPe = false;

    template <class V> void fields(V& v) {
        v("margem", margem);
        v("esquerda", esquerda);
        v("abaixoDe", abaixoDe);
        v("abaixoSempre", abaixoSempre);
        v("colunaDeEmPe", colunaDeEmPe);
    }

    void start() override;
    void update() override;
    // Sizes and places the group for a screen of that size (pixels) and density.
    void fit(ot::Vec2 screen, float dpi);
    // Where the group stands before it is fitted (its local position), from now on.
    void setHome(ot::Vec3 local) { local0_ = local; }

private:
    void arrange(bool upright);
    struct Child {
        ot::Node* node;
        ot::Vec3 row;  // its place in the scene's row
    };
    std::vector<Child> children_;
    ot::Vec3 scale0_{1};
    ot::Vec3 local0_{0};
    bool started_ = false;
};
