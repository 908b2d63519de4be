// A resize or a turn of the screen in the middle of a drag ends the drag: the slider stays
// at the value it was dragged to, however the finger moves on and wherever it lets go.
#include "support/TestSupport.hpp"

#include "state/GameControles.hpp"

using namespace ot;
using namespace ot::test;

namespace {

// The first horizontal slider of the last pass (the music volume on both screens).
const GuiRecord* musicSlider(Engine& e) {
    for (const GuiRecord& g : e.gui.records())
        if (g.kind == "slider" && g.rect.w > g.rect.h) return &g;
    return nullptr;
}

Vec2 pointer(Engine& e, float x, float y) { return {x, e.screenSize().y - y}; }

}  // namespace

TEST(ResizeDuringADrag, TheSliderKeepsItsValue) {
    struct Case {
        const char* scene;
        bool pause;
        int w0, h0, w1, h1;
        float dpi;
    } cases[] = {
        {"TelaOptions", false, 1280, 720, 800, 480, 96},
        {"TelaOptions", false, 2400, 1080, 1080, 2400, 405},  // a phone turned upright
        {"PlayCarComum", true, 1280, 720, 800, 480, 96},
        {"PlayCarComum", true, 2400, 1080, 1080, 2400, 405},
    };
    for (const Case& c : cases) {
        auto e = makeEngine(1, c.w0, c.h0);
        e->setDpi(c.dpi);
        load(*e, c.scene);
        steps(*e, 2);
        if (c.pause) {
            press(*e, Key::Escape);
            step(*e);
            release(*e, Key::Escape);
            steps(*e, 2);
            ASSERT_TRUE(GameControles::gamePausado);
        }
        untilTapsCount(*e);
        const GuiRecord* s = musicSlider(*e);
        ASSERT_NE(s, nullptr) << c.scene;
        const Rect r = s->rect;
        const std::string what = std::string(c.scene) + " " + std::to_string(c.w0) + "x" + std::to_string(c.h0) +
                                 " to " + std::to_string(c.w1) + "x" + std::to_string(c.h1);
        // Grab the slider and drag it to a quarter of its run.
        e->input.setPointer(pointer(*e, r.x + r.w * 0.5f, r.y + r.h * 0.5f));
        e->input.setPointerButton(true);
        step(*e);
        e->input.setPointer(pointer(*e, r.x + r.w * 0.25f, r.y + r.h * 0.5f));
        steps(*e, 2);
        const float dragged = GameControles::musicVol;
        ASSERT_LT(dragged, 0.45f) << what << ": the drag did not move the slider";
        // The screen changes size under the held finger, which then sweeps across it.
        e->setScreenSize(c.w1, c.h1);
        for (float fx : {0.9f, 1.0f, 0.1f, 0.95f}) {
            e->input.setPointer({static_cast<float>(c.w1) * fx, static_cast<float>(c.h1) * 0.5f});
            step(*e);
            EXPECT_FLOAT_EQ(GameControles::musicVol, dragged) << what << ": the slider jumped";
        }
        e->input.setPointerButton(false);
        steps(*e, 2);
        EXPECT_FLOAT_EQ(GameControles::musicVol, dragged) << what << ": letting go moved it";
        EXPECT_EQ(GameControles::gamePausado, c.pause) << what << ": the finger clicked something";
        GameControles::resetDefaults();
    }
}
