// The controls of the input the player used last (keys, pad or touch), in the player's
// language, shown over the sky for the first seconds of the first race of a session.
#pragma once

#include "platform/Component.hpp"

#include <vector>

class ArranjoPainel;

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
    // The halves with the keys over the words: narrower, for a small screen's sides and an
    // upright screen's two columns.
    std::vector<ot::Texture*> keysLeftCol, keysRightCol;
    std::vector<ot::Texture*> padLeftCol, padRightCol;
    std::vector<ot::Texture*> touchLeftCol, touchRightCol;
    ArranjoPainel* painel = nullptr;  // the dashboard, which the hint stays under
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
        v("keysLeftCol", keysLeftCol);
        v("keysRightCol", keysRightCol);
        v("padLeftCol", padLeftCol);
        v("padRightCol", padRightCol);
        v("touchLeftCol", touchLeftCol);
        v("touchRightCol", touchRightCol);
        v("painel", painel);
        v("seconds", seconds);
    }

    void start() override;
    void update() override;
    void onGui() override;

    bool showing() const { return left_ > 0; }

    // What the hint may use of a screen.
    struct Room {
        float width = 0, height = 0, pxPerMm = 1;
        ot::Rect safe;
        float dashboardBottom = 0;  // pixels from the top
        // Keys and pad: the touch arrows show nothing, so their strip along the bottom is free.
        bool overTouchStrip = false;
    };
    // The hint's pictures: one long row, two rows, the two halves and the halves in columns.
    struct Layouts {
        ot::Texture *oneRow = nullptr, *rows = nullptr, *left = nullptr, *right = nullptr, *leftCol = nullptr,
                    *rightCol = nullptr;
    };
    // Where the hint goes: one picture across the sky under the dashboard, or two halves side
    // by side there or either side of the road, whichever shows its words largest (up to what
    // reading needs); never over the dashboard or the middle of the road, nor over the touch
    // arrows a touch player uses. Returns how many pictures (0 to 2) and their capitals' height.
    static int fit(const Room& room, const Layouts& l, ot::Texture* pics[2], ot::Rect rects[2], float& capPx);
    // The sky between the dashboard's bottom and the horizon.
    static ot::Rect skyBand(const Room& room);

private:
    float left_ = 0;
};
