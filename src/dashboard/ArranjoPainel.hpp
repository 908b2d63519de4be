// Lays the race dashboard out for the screen it is on. The scene places the panels for a
// desktop window; on a small or dense phone their words would come out under 2.5 mm, and an
// upright phone would squeeze them into a strip across its middle. So the panels
// grow until their smallest words read (never shrinking below the scene's size), and:
// - lying down, they stay in one row across the top as the scene has them, kept inside the
//   safe area;
// - where that row no longer fits the width (an upright phone), the cars and speed panels
//   share a first row across the whole width, with the time bar and the goal card under them.
// Everything is in the camera's own space at the panels' depth; the odometer is laid out
// by its own wheels.
#pragma once

#include "platform/Component.hpp"
#include "platform/Math.hpp"

#include <array>
#include <vector>

class ArranjoPainel : public ot::ComponentT<ArranjoPainel> {
public:
    static constexpr const char* kType = "ArranjoPainel";

    std::vector<ot::Node*> esquerda;  // the cars and day panels
    std::vector<ot::Node*> direita;  // the speed and gear panels
    std::vector<ot::Node*> relogio;  // the day's time bar (its bar follows its track)
    std::vector<ot::Node*> meta;  // the goal card
    float palavrasMm = 2.6f;  // capital height the smallest words reach
    float maiorMm = 3.2f;  // upright, where the row could grow further: words read without covering the race
    float margem = 0.05f;  // from the safe area's edges, in the panels' units
    float folga = 0.05f;  // between two panels laid out apart

    template <class V> void fields(V& v) {
        v("esquerda", esquerda);
        v("direita", direita);
        v("relogio", relogio);
        v("meta", meta);
        v("palavrasMm", palavrasMm);
        v("maiorMm", maiorMm);
        v("margem", margem);
        v("folga", folga);
    }

    void start() override;
    void update() override;

    // Lays the panels out for a screen of this size and density (the GUI's safe area).
    void arrange(ot::Vec2 screen, float dpi);
    // Where the dashboard's panels end on the screen, pixels from the top (the goal card
    // included while it shows): what lies under the dashboard starts below it.
    float bottomPx() const { return bottomPx_; }
    // What lies under the dashboard (signs) keeps to: the safe width (left and right), the
    // dashboard's bottom (the goal card's while it shows), and the units a millimetre.
    struct Middle {
        float x0 = 0, x1 = 0, bottom = 0, mmUnits = 0;
        bool laidOut = false;
    };
    const Middle& middle() const { return middle_; }

private:
    struct Piece {
        ot::Node* node;
        ot::Vec3 pos, scale;
    };
    struct Group {
        std::vector<Piece> pieces;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the scene's extent: left, bottom, right, top
        float w() const { return x1 - x0; }
        float h() const { return y1 - y0; }
    };
    static Group gather(const std::vector<ot::Node*>& nodes);
    // The capital height of the group's smallest words at the scene's size, in units (0: none).
    static float smallestCaps(const Group& g);
    // Puts the group at scale k with its top left corner at (x, y).
    static void place(const Group& g, float k, float x, float y);
    static bool shows(const Group& g);

    // What the layout depends on, as it was last laid out.
    struct Inputs {
        ot::Vec2 screen{0};
        float dpi = 0, aspect = 0;
        ot::Rect safe;
        bool button = false, goal = false;
        // Each picture's capital height over its height, which is all the size reads of it: a
        // digit rolling to another picture of the same words' size lays nothing out again.
        std::array<float, 32> caps{};
        bool operator==(const Inputs&) const = default;
    };
    Group left_, right_, clock_, goal_;
    Middle middle_;
    Inputs last_;
    bool started_ = false, laidOut_ = false;
    float bottomPx_ = 0;
};
