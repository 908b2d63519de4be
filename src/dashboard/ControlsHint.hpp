// The controls of the input the player used last (keys, pad or touch), in the player's
// language, shown over the sky for the first seconds of the first race of a session.
#pragma once

#include "platform/Component.hpp"

#include <vector>

class ControlsHint : public ot::ComponentT<ControlsHint> {
public:
    static constexpr const char* kType = "ControlsHint";

    // Pictures by language index (0 English, 1 Portuguese).
    std::vector<ot::Texture*> keys;
    std::vector<ot::Texture*> pad;
    std::vector<ot::Texture*> touch;
    // The same in two rows, for screens too narrow for one long row.
    std::vector<ot::Texture*> keysRows;
    std::vector<ot::Texture*> padRows;
    std::vector<ot::Texture*> touchRows;
    // Split in two, for the two sides of the road: a wide screen with too low a sky.
    std::vector<ot::Texture*> keysLeft, keysRight;
    std::vector<ot::Texture*> padLeft, padRight;
    std::vector<ot::Texture*> touchLeft, touchRight;
    float seconds = 6;  // of racing (a pause stops the count)

    // Once per run of the game: later races start without it.
    static inline bool shown = false;

    template <class V> void fields(V& v) {
        v("keys", keys);
        v("pad", pad);
        v("touch", touch);
        v("keysRows", keysRows);
        v("padRows", padRows);
        v("touchRows", touchRows);
        v("keysLeft", keysLeft);
        v("keysRight", keysRight);
        v("padLeft", padLeft);
        v("padRight", padRight);
        v("touchLeft", touchLeft);
        v("touchRight", touchRight);
        v("seconds", seconds);
    }

    void start() override;
    void update() override;
    void onGui() override;

    bool showing() const { return left_ > 0; }
    // Where the strip goes on a screen: centred across the sky band, below the dashboard's
    // top row and above the mountains, never over the road.
    static ot::Rect place(int width, int height);
    // Where one of the layouts (one row, two rows) goes on a screen at a density: the one
    // whose words come out largest, in the sky band below the dashboard or, on an upright
    // screen, the taller sky above it; no larger than reading needs. chosen: its index.
    static ot::Rect fit(int width, int height, float pxPerMm, ot::Texture* const* layouts, size_t count,
                        size_t& chosen);
    // Where the two halves go when the sky band cannot hold the hint's words at 2 mm: each
    // beside the road, from below the dashboard down over the horizon and the grass, both at
    // one scale. Returns their capitals' height in pixels (0: no halves to show).
    static float fitSides(int width, int height, float pxPerMm, ot::Texture* left, ot::Texture* right,
                          ot::Rect& leftRect, ot::Rect& rightRect);

private:
    float left_ = 0;
};
