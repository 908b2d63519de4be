// Offscreen rendering with no display and no GPU (EGL surfaceless, Mesa's software
// rasteriser): screenshots of the headless driver and render tests.
#pragma once

#include "platform/Engine.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace ot {

class OffscreenRenderer : public RenderBackend {
public:
    ~OffscreenRenderer() override = default;
    int width() const { return width_; }
    int height() const { return height_; }
    // Renders into the offscreen picture (the scene's main camera, then the GUI's draw data).
    void render(Scene& scene, Gui* gui) override = 0;
    int drawCalls() const override = 0;
    // The last rendered picture as a PNG file; false (with a reason in error) on failure.
    virtual bool savePng(const std::string& path, std::string& error) = 0;
    bool savePng(const std::string& path) {
        std::string e;
        return savePng(path, e);
    }
    // RGBA of a pixel of the last picture, x from the left and y from the TOP, like the
    // PNG and GUI rectangles. Outside the picture: all zero.
    virtual std::array<std::uint8_t, 4> readPixel(int x, int y) = 0;
    // Waits until the last render is done (timing).
    virtual void finish() = 0;
    // The renderer behind it (benchmarks capture its triangles).
    virtual class GlRenderer* glRenderer() = 0;

protected:
    int width_ = 0, height_ = 0;
};

// nullptr, with a reason in error, when no offscreen GL context can be made.
std::unique_ptr<OffscreenRenderer> createOffscreen(int width, int height, std::string& error);

}  // namespace ot
