/*
 * Turns fingers on the screen into driving commands and lit arrows. startPad() lays out the touch
 * regions, shifts them into the safe area and moves the arrow objects over them; runPad() then
 * tests each touch against the stored regions and calls the matching command. Regions are in
 * screen pixels with y counted up from the bottom, so a layout for the present screen has to come
 * before any touches are run.
 */
#include "input/TouchRegions.hpp"

#include "platform/Scene.hpp"
#include "platform/SceneObject.hpp"

#include <algorithm>
#include <cmath>

namespace touch {

// Integer division drops the remainder before the conversion: a height of 720 gives v5 = 22, not
// 22.5.
Factors factors(int width, int height) {
    Factors f;
    f.h1 = static_cast<float>(width / 2);
    f.h2 = static_cast<float>(width / 4);
    f.h3 = static_cast<float>(width / 8);
    f.h4 = static_cast<float>(width / 16);
    f.h5 = static_cast<float>(width / 32);
    f.v1 = static_cast<float>(height / 2);
    f.v2 = static_cast<float>(height / 4);
    f.v3 = static_cast<float>(height / 8);
    f.v4 = static_cast<float>(height / 16);
    f.v5 = static_cast<float>(height / 32);
    return f;
}

// Each box is left, bottom, right, top. On a 1280 x 720 screen Accelerate spans 840 to 1040 across
// and 90 to 225 up, with Brake right under it from 0 to 90; RightInner spans 240 to 440 and
// RightEdge 1080 to 1280.
ot::Vec4 region(const Factors& f, float width, int index) {
    const float top = f.v2 + f.v4;  // 5/16 of the height
    switch (index) {
        case Accelerate: return {f.h1 + f.h3 + f.h5, f.v3, f.h1 + f.h2 + f.h4, top};
        case Brake: return {f.h1 + f.h3 + f.h5, 0.0f, f.h1 + f.h2 + f.h4, f.v3};
        case RightEdge: return {width - f.h3 - f.h5, 0.0f, width, top};
        case RightInner: return {f.h3 + f.h4, 0.0f, f.h2 + f.h4 + f.h5, top};
        case Left: return {0.0f, 0.0f, f.h3 + f.h5, top};
        default: return {0, 0, -1, -1};  // contains nothing
    }
}

void layRegions(const Factors& f, float width, std::vector<ot::Vec4>& posSeta) {
    if (posSeta.size() < RegionCount) posSeta.resize(RegionCount);
    for (int i = 0; i < RegionCount; ++i) posSeta[static_cast<size_t>(i)] = region(f, width, i);
}

void setArrow(ot::SceneObject* arrow, ot::Texture* look) {
    // An arrow that is missing or has no renderer is passed over; its region still gives its
    // command.
    if (arrow && arrow->renderer) arrow->renderer->setTexture(look);
}

void allOff(const Arrows& a) {
    setArrow(a.up, a.upOff);
    setArrow(a.down, a.downOff);
    setArrow(a.right, a.rightOff);
    setArrow(a.left, a.leftOff);
}

// Slides the arrow across the view at its present depth, so its size on screen stays the same; one
// at or behind the eye is left where it is.
void placeOver(ot::SceneObject* arrow, const ot::Vec4& region, const ot::Scene& scene, ot::Vec2 screen) {
    ot::Camera* cam = scene.mainCamera();
    if (!arrow || !cam || !cam->object || screen.x <= 0 || screen.y <= 0) return;
    const ot::Node& eye = cam->object->node;
    ot::Vec3 q = cam->toView(arrow->node.position());
    if (q.z <= 0) return;
    const auto [halfW, halfH] = cam->viewAt(q.z, screen.x / screen.y);
    const float nx = (region.x + region.z) / screen.x - 1.0f;  // centre of the region, -1..1
    const float ny = (region.y + region.w) / screen.y - 1.0f;
    q.x = nx * halfW;
    q.y = ny * halfH;
    arrow->node.setPosition(eye.position() + eye.rotation() * q);
}

void pass(const std::vector<ot::Touch>& touches, const std::vector<ot::Vec4>& posSeta, const Arrows& arrows,
          TouchTargets& targets, bool ownedOnly) {
    const size_t regions = posSeta.size() < RegionCount ? posSeta.size() : static_cast<size_t>(RegionCount);
    for (const ot::Touch& t : touches) {
        if (ownedOnly && t.owner != ot::TouchOwner::Regions) continue;
        if (t.phase == ot::TouchPhase::Ended || t.phase == ot::TouchPhase::Canceled) {
            // One lifted finger puts out all four arrows; a finger later in the list lights its
            // own again in this same pass.
            allOff(arrows);
            continue;
        }
        // Independent tests: a touch on a shared edge runs both regions, in order.
        for (size_t i = 0; i < regions; ++i) {
            if (!contains(posSeta[i], t.position)) continue;
            switch (static_cast<int>(i)) {
                case Accelerate:
                    targets.accelerate();
                    setArrow(arrows.up, arrows.upOn);
                    break;
                case Brake:
                    targets.brake();
                    setArrow(arrows.down, arrows.downOn);
                    break;
                case RightEdge:
                case RightInner:
                    targets.steerRight();
                    setArrow(arrows.right, arrows.rightOn);
                    break;
                case Left:
                    targets.steerLeft();
                    setArrow(arrows.left, arrows.leftOn);
                    break;
                default: break;
            }
        }
    }
}

}  // namespace touch

namespace touch {

void ArrowPad::startPad(ot::Vec2 screen, const ot::Scene* scene, ot::Rect safe) {
    laidOutFor_ = screen;
    safeFor_ = safe;
    const int w = static_cast<int>(screen.x), h = static_cast<int>(screen.y);
    const Factors f = factors(w, h);
    diH1 = f.h1;
    diH2 = f.h2;
    diH3 = f.h3;
    diH4 = f.h4;
    diH5 = f.h5;
    diV1 = f.v1;
    diV2 = f.v2;
    diV3 = f.v3;
    diV4 = f.v4;
    diV5 = f.v5;
    // Sets the regions afresh from the screen size, so the lift below is not added on top of an
    // earlier one.
    layRegions(f, static_cast<float>(w), posSeta);
    // The regions keep their share of the screen, lifted off the system's gesture strip
    // at the bottom and kept inside the safe area's sides.
    if (safe.w > 0 && safe.h > 0) {
        // The safe area counts y down from the top, the regions up from the bottom: on a screen
        // 720 high with the safe area ending at 690, the regions rise by 30.
        const float lift = std::max(0.0f, screen.y - (safe.y + safe.h));
        const float x0 = safe.x, x1 = safe.x + safe.w;
        for (ot::Vec4& r : posSeta) {
            const float wr = r.z - r.x;
            // The inner max keeps the upper limit from falling below x0, as std::clamp requires; a
            // region wider than the safe area starts at x0.
            r.x = std::clamp(r.x, x0, std::max(x0, x1 - wr));
            r.z = r.x + wr;
            r.y += lift;
            r.w += lift;
        }
    }
    if (scene) {
        // Done after the shift, so the arrows sit where touches are tested. RightEdge steers too
        // but has no arrow over it.
        placeOver(setaCima, posSeta[Accelerate], *scene, screen);
        placeOver(setaBaixo, posSeta[Brake], *scene, screen);
        placeOver(setaDir, posSeta[RightInner], *scene, screen);
        placeOver(setaEsq, posSeta[Left], *scene, screen);
    }
}

void ArrowPad::runPad(const std::vector<ot::Touch>& touches, TouchTargets& targets, bool ownedOnly) const {
    // Without touches the arrows keep their last look: an Ended or Canceled touch is what puts
    // them out.
    if (touches.empty()) return;
    Arrows a;
    a.up = setaCima;
    a.down = setaBaixo;
    a.right = setaDir;
    a.left = setaEsq;
    a.upOff = setaCimaOff;
    a.downOff = setaBaixoOff;
    a.rightOff = setaDirOff;
    a.leftOff = setaEsqOff;
    a.upOn = setaCimaOn;
    a.downOn = setaBaixoOn;
    a.rightOn = setaDirOn;
    a.leftOn = setaEsqOn;
    pass(touches, posSeta, a, targets, ownedOnly);
}

}  // namespace touch
