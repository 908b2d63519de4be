// The OpenGL renderer: flat unlit colour × texture, batched into instanced draws. It draws
// into whatever framebuffer is bound (the window's, or an offscreen one) with a current
// context; one renderer per context.
#pragma once

#include "platform/Engine.hpp"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace ot {

class GlRenderer final : public RenderBackend {
public:
    // Needs a current GL 3.3 core (or ES 3.0) context. On failure error is set and
    // ok() is false.
    explicit GlRenderer(std::string& error);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    bool ok() const { return ok_; }
    void setViewport(int w, int h) { vw_ = w; vh_ = h; }
    void render(Scene& scene, Gui* gui) override;
    int drawCalls() const override { return drawCalls_; }

    // Forget uploaded copies of textures (their pixels changed or they are about to go).
    void forgetTextures();

    // Benchmarks: the next render also writes every scene triangle it draws, in draw order,
    // as clip-space positions and colours (x, y, z, w, r, g, b, a per vertex).
    void captureNextFrame(std::vector<float>* out) { capture_ = out; }

private:
    struct MeshBuffers {
        unsigned vao = 0, vbo = 0, ebo = 0;
        int indexCount = 0;
    };
    struct Item {
        Mat4 model;
        Color color;
        Vec4 uv;
        float depth;  // distance along the view direction
        int order;
        int mesh;
        unsigned tex;
        bool overlay;
    };
    struct Instance {
        float model[16];
        float color[4];
        float uv[4];  // offset and size of the picture across the mesh
    };

    unsigned textureFor(Texture* t, bool* hasAlpha);
    void buildMeshes();
    void drawBatches(const Item* items, size_t count, const Mat4& viewProj, bool transparent);
    void flushBatch(int mesh, unsigned tex, size_t first, size_t count);
    void renderGui(Gui& gui);

    bool ok_ = false;
    int vw_ = 1280, vh_ = 720;
    int drawCalls_ = 0;
    unsigned program_ = 0, guiProgram_ = 0;
    int uViewProj_ = -1, uTex_ = -1, uTextured_ = -1, uGuiProj_ = -1, uGuiTex_ = -1;
    MeshBuffers meshes_[6];
    unsigned instanceVbo_ = 0;
    size_t instanceCapacity_ = 0;
    unsigned white_ = 0;
    unsigned guiVao_ = 0, guiVbo_ = 0, guiEbo_ = 0;
    struct GlTexture {
        unsigned id = 0;
        int version = 0;  // the texture's version when uploaded
    };
    std::unordered_map<const Texture*, GlTexture> textures_;
    std::vector<Item> opaque_, blended_;
    std::vector<Instance> instances_;
    std::vector<float>* capture_ = nullptr;
    std::vector<float> meshVerts_[6];          // positions, for captures
    std::vector<std::uint16_t> meshIndex_[6];
    void captureItems(const Item* items, size_t count, const Mat4& viewProj);
};

}  // namespace ot
