// The five touch regions along the bottom edge of the screen and the per-frame touch pass
// that drives them. Shared by the race's touch arrows and the options screen's test drive:
// what a region does is left to a TouchTargets implementation.
//
// Touch pixels: origin at the bottom-left corner, y upward. A region is
// (xmin, ymin, xmax, ymax), every edge inclusive.
#pragma once

#include "platform/Input.hpp"
#include "platform/Math.hpp"

#include <vector>

namespace ot {
class Scene;
class SceneObject;
class Texture;
}  // namespace ot

namespace touch {

// The screen cut into halves, quarters, eighths, sixteenths and thirty-seconds, each by
// whole-number division (the remainder dropped) and then kept as a float. h1..h5 are the
// width's (diH1..diH5), v1..v5 the height's (diV1..diV5).
struct Factors {
    float h1 = 0, h2 = 0, h3 = 0, h4 = 0, h5 = 0;
    float v1 = 0, v2 = 0, v3 = 0, v4 = 0, v5 = 0;
};
Factors factors(int width, int height);

enum Region { Accelerate = 0, Brake = 1, RightEdge = 2, RightInner = 3, Left = 4, RegionCount = 5 };

// Region i of the screen (width as a float, as read when the regions are laid out).
ot::Vec4 region(const Factors& f, float width, int index);
// Fills entries 0..4 of posSeta (growing a shorter array to five entries).
void layRegions(const Factors& f, float width, std::vector<ot::Vec4>& posSeta);

inline bool contains(const ot::Vec4& r, ot::Vec2 p) { return p.x >= r.x && p.y >= r.y && p.x <= r.z && p.y <= r.w; }

// What the regions drive. One call per frame for each touch inside the region.
class TouchTargets {
public:
    virtual ~TouchTargets() = default;
    virtual void accelerate() = 0;  // region 0
    virtual void brake() = 0;  // region 1
    virtual void steerRight() = 0;  // regions 2 and 3
    virtual void steerLeft() = 0;  // region 4
};

// The four arrow pictures with their unlit and lit looks. Null entries are skipped.
struct Arrows {
    ot::SceneObject* up = nullptr;
    ot::SceneObject* down = nullptr;
    ot::SceneObject* right = nullptr;
    ot::SceneObject* left = nullptr;
    ot::Texture* upOff = nullptr;
    ot::Texture* downOff = nullptr;
    ot::Texture* rightOff = nullptr;
    ot::Texture* leftOff = nullptr;
    ot::Texture* upOn = nullptr;
    ot::Texture* downOn = nullptr;
    ot::Texture* rightOn = nullptr;
    ot::Texture* leftOn = nullptr;
};

// Sets the main texture of an arrow object's own material.
void setArrow(ot::SceneObject* arrow, ot::Texture* look);
// Every arrow back to its unlit look: up, down, right, left.
void allOff(const Arrows& a);

// Moves an arrow, at its own depth in the view of the scene's main
// camera, so that it is centred over a region of a screen of the given size. The arrows are
// 3D objects: one fixed place cannot sit over the same fraction of a 4:3 and a 16:9 screen.
// Nothing happens without a main camera or when the arrow is not in front of it.
void placeOver(ot::SceneObject* arrow, const ot::Vec4& region, const ot::Scene& scene, ot::Vec2 screen);

// One frame of touches, in list order. A touch that ended or was cancelled turns every
// arrow off and tests no region; any other touch runs, in region order, the action of
// every region that contains it and lights that region's arrow. No touches: nothing at all.
// posSeta needs five entries; with fewer, the regions it lacks are not tested.
// ownedOnly: only touches that began in a region count, so a finger that began on a GUI
// control or a 3D button never drives, even when it slides over a region (a screen where
// fingers have other things to touch). Otherwise every touch counts.
void pass(const std::vector<ot::Touch>& touches, const std::vector<ot::Vec4>& posSeta, const Arrows& arrows,
          TouchTargets& targets, bool ownedOnly = false);

// The fields and steps that the race's and the test drive's touch arrows share: the four
// arrow objects with their looks, the five regions and the ten screen factors. The two
// components differ only in what the regions drive.
class ArrowPad {
public:
    ot::SceneObject* setaCima = nullptr;
    ot::SceneObject* setaBaixo = nullptr;
    ot::SceneObject* setaDir = nullptr;
    ot::SceneObject* setaEsq = nullptr;
    std::vector<ot::Vec4> posSeta;  // regions 0..4: (xmin, ymin, xmax, ymax), touch pixels
    ot::Texture* setaCimaOff = nullptr;
    ot::Texture* setaBaixoOff = nullptr;
    ot::Texture* setaDirOff = nullptr;
    ot::Texture* setaEsqOff = nullptr;
    ot::Texture* setaCimaOn = nullptr;
    ot::Texture* setaBaixoOn = nullptr;
    ot::Texture* setaDirOn = nullptr;
    ot::Texture* setaEsqOn = nullptr;

    template <class V> void padFields(V& v) {
        v("setaCima", setaCima);
        v("setaBaixo", setaBaixo);
        v("setaDir", setaDir);
        v("setaEsq", setaEsq);
        v("posSeta", posSeta);
        v("setaCimaOff", setaCimaOff);
        v("setaBaixoOff", setaBaixoOff);
        v("setaDirOff", setaDirOff);
        v("setaEsqOff", setaEsqOff);
        v("setaCimaOn", setaCimaOn);
        v("setaBaixoOn", setaBaixoOn);
        v("setaDirOn", setaDirOn);
        v("setaEsqOn", setaEsqOn);
        v("diH1", diH1);
        v("diH2", diH2);
        v("diH3", diH3);
        v("diH4", diH4);
        v("diH5", diH5);
        v("diV1", diV1);
        v("diV2", diV2);
        v("diV3", diV3);
        v("diV4", diV4);
        v("diV5", diV5);
    }

    // Start: the factors and regions of this screen, and the arrows placed over their
    // regions (the right arrow over the inner right region).
    void startPad(ot::Vec2 screen, const ot::Scene* scene, ot::Rect safe = {});
    // Lays the regions and arrows out again when the screen size (or its safe area) is not
    // the one they were laid out for.
    void followScreen(ot::Vec2 screen, const ot::Scene* scene, ot::Rect safe = {}) {
        if (screen != laidOutFor_ || !(safe == safeFor_)) startPad(screen, scene, safe);
    }
    void runPad(const std::vector<ot::Touch>& touches, TouchTargets& targets, bool ownedOnly) const;
    // Tells the input where touches drive (and are no pointer), from now on.
    void claimRegions(ot::Input& input) const { input.setTouchRegions(posSeta); }

protected:
    // Screen width and height divided by 2, 4, 8, 16, 32 (whole-number division).
    float diH1 = 0, diH2 = 0, diH3 = 0, diH4 = 0, diH5 = 0;
    float diV1 = 0, diV2 = 0, diV3 = 0, diV4 = 0, diV5 = 0;

private:
    ot::Rect safeFor_{};
    ot::Vec2 laidOutFor_{0, 0};
};

}  // namespace touch
