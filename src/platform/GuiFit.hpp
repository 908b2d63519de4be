// Fitting a panel's rectangles to the screen's density. The panels lay their controls out
// as fractions of the screen; on a dense screen those can come out too small for a finger
// or too small to read. Each control that falls short grows around its own centre to the
// size it needs, stays on the screen, and moves off whatever it would then cover. Controls
// that are large enough keep their rectangles.
#pragma once

#include "Math.hpp"

#include <cstddef>
#include <string_view>

namespace ot {

class Gui;
class Scene;
class SceneObject;
class Texture;

// The smallest short side of a control a finger uses (Gui::fingerPx also keeps a host's
// floor), and the smallest capital height of words, in millimetres.
constexpr float kFingerMm = 9.0f;
constexpr float kCapitalMm = 2.5f;
// In the browser a finger's target is at least 48 CSS pixels.
constexpr float kFingerCssPx = 48.0f;

struct FitItem {
    // An obstacle is something else on the screen that takes touches (a touch region):
    // it never moves, and whatever lies over it moves off it.
    enum Kind { Label, Button, Toggle, Slider, Obstacle };
    Kind kind = Label;
    Rect rect;  // in: the panel's rectangle; out: where to draw it
    Texture* picture = nullptr;  // the words of a label, button or toggle
    std::string_view text;  // the words of a text toggle
    bool grown = false;  // out: it did not keep its rectangle

    FitItem() = default;
    FitItem(Kind k, Rect r, Texture* pic = nullptr, std::string_view words = {})
        : kind(k), rect(r), picture(pic), text(words) {}
};

// Sizes the items for the density of the GUI and keeps the grown ones apart and on screen.
void fitToDensity(const Gui& gui, FitItem* items, size_t count);

// Whether any of the items falls short of the goals at the GUI's density.
bool fallsShort(const Gui& gui, const FitItem* items, size_t count);

// Caption-and-control pairs (items 2i and 2i + 1) laid out for a dense screen inside an
// area: each caption just above its control, the pairs down a column, or in columns side
// by side when one column cannot hold them. A column under the keep-out rectangle (the
// screen's title) starts below it; pairs the area cannot hold run on down to spillBottom.
// The caller makes the pairs obstacles for a later fitToDensity of the other controls.
void stackPairs(const Gui& gui, FitItem* pairs, size_t pairCount, Rect area, Rect keepOut = {}, float spillBottom = 0);

// The height of the pairs stacked in one column.
float stackHeight(const Gui& gui, const FitItem* pairs, size_t pairCount);

// Items laid out top-down in an area, each at the size it needs, one gap apart.
void stackList(const Gui& gui, FitItem* items, size_t count, Rect area);

// The screen rectangle (pixels from the top left) a camera-facing quad covers, seen by the
// scene's main camera; false when it is not in front of the camera.
bool screenRectOf(const Scene& s, const SceneObject& quad, Vec2 screen, Rect& out);
// The screen length of a quad's own upright middle line (pixels): the height its words are
// drawn at, which the rectangle of a tilted quad overstates. 0: not in front of the camera.
float screenUprightOf(const Scene& s, const SceneObject& quad, Vec2 screen);
// The active 3D buttons of a scene (objects tagged "Button") as obstacles, at most room.
size_t buttonObstacles(Scene& s, Vec2 screen, FitItem* out, size_t room);

// The band a label's capitals fill on the screen: its words, without the picture's margins.
Rect wordsArea(const Texture* picture, Rect r);

// The part of a label's rectangle its picture covers (fitted, left-aligned, centred
// vertically), as the GUI draws it.
Rect labelArea(const Texture* picture, Rect r);

}  // namespace ot
