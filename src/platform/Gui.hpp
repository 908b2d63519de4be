// Immediate-mode GUI for components, over Dear ImGui. Rectangles in pixels with the
// origin at the top left. It reads the engine's own input model, never SDL, so the window,
// the headless driver and later backends drive it the same way.
#pragma once

#include "Math.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct ImGuiContext;
struct ImDrawData;

namespace ot {

class Input;
class Texture;

// One control drawn in a GUI pass, for the state dump and tests.
struct GuiRecord {
    std::string kind;  // label, button, toggle, slider, textfield
    Rect rect;
    std::string picture;  // texture name, or the text shown
    std::string value;    // current value as text
};

class Gui {
public:
    Gui();
    ~Gui();
    Gui(const Gui&) = delete;
    Gui& operator=(const Gui&) = delete;

    // Controls (inside a pass).
    void label(Rect r, Texture* picture);
    bool button(Rect r, Texture* picture);
    bool toggle(Rect r, bool value, Texture* picture);
    bool toggle(Rect r, bool value, std::string_view text);
    // The left end may hold the larger value.
    float horizontalSlider(Rect r, float value, float leftValue, float rightValue);
    std::string textField(Rect r, const std::string& text, int maxLength);
    // A control changed its value in this pass.
    bool changed() const { return changed_; }
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }

    // Engine side.
    void setScreenSize(int w, int h) { width_ = w; height_ = h; }
    void beginPass(const Input& input, float dt);
    void endPass();
    ImDrawData* drawData();  // for the renderer, after endPass
    const std::vector<GuiRecord>& records() const { return records_; }
    void clearRecords() { records_.clear(); }
    // How a texture becomes an ImGui texture id (the GL backend sets this).
    void (*textureId)(Texture*, void** out) = nullptr;
    bool active() const { return inPass_; }

private:
    void* texId(Texture* t);
    void record(const char* kind, Rect r, std::string picture, std::string value);
    void place(Rect r);
    ImGuiContext* ctx_ = nullptr;
    int width_ = 1280, height_ = 720;
    bool changed_ = false;
    bool inPass_ = false;
    int idCounter_ = 0;
    std::vector<GuiRecord> records_;
    bool hadFrame_ = false;
};

}  // namespace ot
