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
    void setViewport(int w, int h) {
        vw_ = w;
        vh_ = h;
    }
    void render(Scene& scene, Gui* gui) override;
    int drawCalls() const override { return drawCalls_; }

    // Pictures uploaded so far: a picture is decoded and uploaded on first use, which is
    // loading, not a steady frame's work.
    long uploads() const { return uploads_; }

    // Software rasterisers (SwiftShader) draw every instance of an instanced draw as a draw
    // of its own, at the cost of a whole draw each: with instancing off, each batch's
    // instances are written out as plain vertices (the same numbers per vertex, so the same
    // picture) and drawn in one plain draw.
    void setInstancing(bool on) { instanced_ = on; }
    bool instancing() const { return instanced_; }

    // Forget uploaded copies of textures (their pixels changed or they are about to go).
    void forgetTextures();

    // Benchmarks: the next render also writes down everything it draws, in draw order, for
    // a program of another kind to draw the same picture from (format in FrameRecord.hpp).
    void captureNextFrame(std::vector<unsigned char>* out) { capture_ = out; }

private:
    struct MeshBuffers {
        unsigned vao = 0, vbo = 0, ebo = 0;
        int indexCount = 0;
    };
    struct Item {
        Mat4 model;
        Color color;  // as drawn (a one-colour picture folded in)
        Color base;  // the material's
        Vec4 uv;  // offset and size of the picture across the mesh
        const Texture* picture;  // the material's picture, for captures
        float depth;  // distance along the view direction
        float layer = 2;  // an overlay's depth in front of the scene (2: none)
        int order;
        int mesh;
        int seq;  // scene order
        unsigned tex;  // 0: flat
        bool overlay;
        bool alpha = false;  // the picture has transparent pixels
        bool cull = false;  // a closed mesh seen from outside: its back faces are hidden
    };
    struct Instance {
        float model[16];
        float color[4];
        float uv[4];  // offset and size of the picture across the mesh
        float layer;
    };
    struct TextureInfo {
        unsigned id;  // 0: no GL copy (drawn white)
        bool alpha;  // some pixel is not opaque
        bool flat;  // every pixel the same: drawn as that colour
        Color colour;
        int version;  // the texture's version when uploaded
        std::uint64_t serial;  // the texture it was made for (addresses are reused)
    };

    const TextureInfo& textureFor(Texture* t);
    void buildMeshes();
    void drawBatches(const Item* items, size_t count, size_t base);
    void flushBatch(int mesh, unsigned tex, bool cull, size_t first, size_t count);
    void renderGui(Gui& gui);
    // The steps of render(), in order.
    void gatherItems(Scene& scene, const Mat4& view);
    void sortItems();
    void layOverlays();
    void drawItems(const Mat4& viewProj);
    void finishCapture(int w, int h, const Color& clear);
    void expandInstances();

    bool ok_ = false;
    int vw_ = 1280, vh_ = 720;
    int drawCalls_ = 0;
    unsigned program_ = 0, flatProgram_ = 0, guiProgram_ = 0, currentProgram_ = 0;
    bool culling_ = false;
    int uViewProj_ = -1, uTex_ = -1, uFlatViewProj_ = -1, uGuiProj_ = -1, uGuiTex_ = -1;
    MeshBuffers meshes_[6];
    unsigned instanceVbo_ = 0;
    size_t instanceCapacity_ = 0;
    unsigned white_ = 0;
    unsigned guiVao_ = 0, guiVbo_ = 0, guiEbo_ = 0;
    std::unordered_map<const Texture*, TextureInfo> textures_;
    long uploads_ = 0;
    std::vector<Item> opaque_, blended_, front_;
    std::vector<Instance> instances_;
    // Instancing off: every instance's mesh vertices with the instance's numbers, their
    // indices, and where each instance's indices begin (one entry more than instances).
    bool instanced_ = true;
    unsigned expandedVao_ = 0, expandedVbo_ = 0, expandedEbo_ = 0;
    std::vector<float> expandedVerts_;
    std::vector<std::uint32_t> expandedIndex_, expandedStart_;
    std::vector<unsigned char>* capture_ = nullptr;
    std::vector<float> meshVerts_[6];  // positions and texture coordinates, for captures
    std::vector<std::uint16_t> meshIndex_[6];
    void captureScene(const Mat4& viewProj, const Color& clear);
    void captureGui(const struct ImDrawData* dd, const Mat4& proj, float sx, float sy);
    std::vector<const Texture*> capturedPictures_;
    std::vector<unsigned char> sceneRecord_, guiRecord_;
    int captureTexture(const Texture* t);
};

}  // namespace ot
