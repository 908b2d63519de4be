/*
 * Folds a frame's inputs into one 64-bit value by feeding their raw bytes, in a fixed order,
 * through a single running hash. Size and clear colour go in first, then the camera and the
 * objects that pass the filter, then the GUI's draw lists. Order counts, so the same objects
 * listed differently give another key.
 */
#include "app/window/PictureKey.hpp"

#include "platform/Assets.hpp"
#include "platform/Gui.hpp"
#include "platform/Scene.hpp"
#include "platform/SceneObject.hpp"

#include <imgui.h>

#include <cstring>
#include <glm/gtc/type_ptr.hpp>

namespace ot {

namespace {
// FNV-1a over bytes: a few tens of kilobytes a refresh, far cheaper than drawing them.
class Fingerprint {
public:
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 1099511628211ULL;
    }
    // Hashes the value as it lies in memory: 0.0f and -0.0f differ here, and padding in a T would
    // count too.
    template <class T> void add(const T& v) { bytes(&v, sizeof v); }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 1469598103934665603ULL;
};
}  // namespace

std::uint64_t pictureKey(Scene& scene, Gui* gui, int width, int height) {
    Fingerprint f;
    f.add(width);
    f.add(height);
    f.add(scene.clearColor);
    // Without a main camera attached to an object, no scene object enters the key.
    if (Camera* cam = scene.mainCamera(); cam && cam->object) {
        f.bytes(glm::value_ptr(cam->object->node.worldMatrix()), sizeof(float) * 16);
        // A zero height divides by 1 instead: 1280 by 0 gives an aspect of 1280, not infinity.
        const float aspect = static_cast<float>(width) / static_cast<float>(height > 0 ? height : 1);
        f.add(cam->verticalFov(aspect));
        f.add(cam->nearPlane);
        f.add(cam->farPlane);
        for (SceneObject* o : scene.objects()) {
            const Renderer* r = o->renderer.get();
            if (!r || !r->enabled || r->mesh == Mesh::None || o->removed() || !o->activeInHierarchy()) continue;
            f.add(r->mesh);
            f.bytes(glm::value_ptr(o->node.worldMatrix()), sizeof(float) * 16);
            f.add(r->material.color);
            f.add(r->uvRect);
            f.add(r->order);
            f.add(r->transparent);
            f.add(r->overlay);
            const Texture* t = r->material.texture;
            // Serial and version stand in for the pixels, which are not read; no texture counts as
            // 0 and 0.
            f.add(t ? t->serial : 0);
            f.add(t ? t->version : 0);
        }
    }
    const ImDrawData* dd = gui ? gui->drawData() : nullptr;
    if (dd) {
        f.add(dd->DisplayPos);
        f.add(dd->DisplaySize);
        for (int n = 0; n < dd->CmdListsCount; ++n) {
            const ImDrawList* cl = dd->CmdLists[n];
            f.bytes(cl->VtxBuffer.Data, static_cast<size_t>(cl->VtxBuffer.Size) * sizeof(ImDrawVert));
            f.bytes(cl->IdxBuffer.Data, static_cast<size_t>(cl->IdxBuffer.Size) * sizeof(ImDrawIdx));
            for (const ImDrawCmd& c : cl->CmdBuffer) {
                f.add(c.ClipRect);
                const auto* t = static_cast<const Texture*>(c.GetTexID());
                f.add(t ? t->serial : 0);
                f.add(t ? t->version : 0);
                f.add(c.IdxOffset);
                f.add(c.ElemCount);
                // Only whether a callback is set counts, not which one.
                f.add(c.UserCallback != nullptr);
            }
        }
    }
    return f.value();
}

}  // namespace ot
