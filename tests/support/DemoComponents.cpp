// Small components of the engine's test scene (RenderTest): a spinning node and a GUI
// panel with a caption, a slider that scales a node, and a button that recolours it.
#include "platform/Component.hpp"
#include "platform/Gui.hpp"

namespace {

class SpinDemo : public ot::ComponentT<SpinDemo> {
public:
    static constexpr const char* kType = "SpinDemo";
    ot::Vec3 degreesPerFrame{0, 1, 0};
    template <class V> void fields(V& v) { v("degreesPerFrame", degreesPerFrame); }
    void update() override { node().rotate(degreesPerFrame); }
};

class GuiSliderDemo : public ot::ComponentT<GuiSliderDemo> {
public:
    static constexpr const char* kType = "GuiSliderDemo";
    float value = 1;
    float leftValue = 2;  // the left end holds the larger value, as the game's sliders do
    float rightValue = 0.5f;
    ot::Node* target = nullptr;
    ot::Renderer* paint = nullptr;
    ot::Texture* caption = nullptr;
    ot::Texture* picture = nullptr;
    std::vector<ot::Vec4> colours;
    int colour = 0;
    template <class V> void fields(V& v) {
        v("value", value);
        v("leftValue", leftValue);
        v("rightValue", rightValue);
        v("target", target);
        v("paint", paint);
        v("caption", caption);
        v("picture", picture);
        v("colours", colours);
        v("colour", colour);
    }
    void onGui() override {
        ot::Gui& g = gui();
        const float w = static_cast<float>(g.screenWidth()), h = static_cast<float>(g.screenHeight());
        g.label(ot::Rect{w * 0.05f, h * 0.78f, w * 0.3f, h * 0.08f}, caption);
        value = g.horizontalSlider(ot::Rect{w * 0.05f, h * 0.88f, w * 0.5f, 40}, value, leftValue, rightValue);
        if (g.button(ot::Rect{w * 0.7f, h * 0.84f, w * 0.25f, h * 0.12f}, picture) && !colours.empty()) {
            colour = (colour + 1) % static_cast<int>(colours.size());
            if (paint) paint->setColor(colours[static_cast<size_t>(colour)]);
        }
        if (target) target->setScale(ot::Vec3(value));
    }
};

}  // namespace

OT_COMPONENT(SpinDemo)
OT_COMPONENT(GuiSliderDemo)

#include "support/DemoComponents.hpp"

OT_COMPONENT(DemoThing)
OT_COMPONENT(DemoHub)
