#include "screens/ArranjoCreditos.hpp"

#include "platform/Engine.hpp"
#include "platform/GuiFit.hpp"
#include "platform/Scene.hpp"
#include "screens/BotoesAjustados.hpp"

#include <algorithm>

OT_COMPONENT(ArranjoCreditos)

namespace {

// Depths in front of the credits' strips (at 0): the band, then the car and BACK on it (the
// car as deep as lets the whole of its rocking show at the left edge).
constexpr float kBandZ = -0.5f, kBackZ = -2.0f, kCarZ = -1.2f;

struct View {
    ot::Vec3 eye;
    float tanHalf = 0, height = 0;
    float depth(const ot::Vec3& p) const { return p.z - eye.z; }
    // World height of a screen row (pixels from the top) at a depth.
    float worldY(float row, float d) const { return eye.y + tanHalf * d * (1 - 2 * row / height); }
    float perPixel(float d) const { return 2 * tanHalf * d / height; }
};

}  // namespace

void ArranjoCreditos::start() {
    for (ot::Node* n : {barra, faixa, carro})
        if (n) homes_.push_back({n, n->position(), n->scale()});
    for (ot::Node* n : voltar)
        if (n) homes_.push_back({n, n->localPosition(), n->scale()});
    started_ = true;
}

void ArranjoCreditos::onGui() {
    ot::Scene* s = object().scene();
    const ot::Camera* cam = s ? s->mainCamera() : nullptr;
    const ot::Vec2 screen = engine().screenSize();
    if (!started_ || !cam || !cam->object || screen.x <= 0 || screen.y <= 0) return;
    const bool upright = screen.y > screen.x;
    auto home = [&](ot::Node* n) -> const Home* {
        for (const Home& h : homes_)
            if (h.node == n) return &h;
        return nullptr;
    };
    if (faixa && faixa->object() && faixa->object()->renderer) faixa->object()->renderer->enabled = upright;
    if (!upright) {
        // Lying down: back as the scene made it, once turned (the car keeps its rocking).
        if (wasUpright_) {
            for (ot::Node* n : {barra, carro})
                if (const Home* h = home(n)) {
                    const ot::Vec3 p = n->position();
                    n->setPosition(n == carro ? ot::Vec3(p.x, h->pos.y, h->pos.z) : h->pos);
                    n->setScale(h->scale);
                }
            for (ot::Node* n : voltar)
                if (const Home* h = home(n))
                    if (auto* fit = n->object() ? n->object()->get<BotoesAjustados>() : nullptr) fit->setHome(h->pos);
        }
        wasUpright_ = false;
        return;
    }
    wasUpright_ = true;
    View v;
    v.eye = cam->object->node.position();
    v.tanHalf = cam->tanHalfView(screen.x / screen.y);
    v.height = screen.y;
    const float gap = gui().mm(margem);
    // The title band at the top of the screen.
    float bottom = 0;
    if (barra) {
        const Home* h = home(barra);
        const float d = v.depth(h->pos);
        const float half = h->scale.y * 0.5f;
        barra->setPosition({h->pos.x, v.worldY(0, d) - half, h->pos.z});
        bottom = 2 * half / v.perPixel(d);
    }
    // BACK under it at the left, in front of the band.
    float backBottom = bottom + gap;
    for (ot::Node* n : voltar) {
        const Home* h = home(n);
        auto* fit = n && n->object() ? n->object()->get<BotoesAjustados>() : nullptr;
        if (!h || !fit) continue;
        const ot::Vec3 world = n->position();
        const float d = v.depth({world.x, world.y, kBackZ});  // the buttons' parent stands at the origin
        const float halfPx = n->scale().y * 0.5f / v.perPixel(d);
        const float y = v.worldY(bottom + gap + halfPx, d);
        // Its place before it is fitted (it grows around its middle, which stays there).
        fit->setHome({h->pos.x, y, kBackZ});
        if (n->object()->activeInHierarchy()) backBottom = std::max(backBottom, bottom + gap + 2 * halfPx);
    }
    // The car beside BACK's row, below it (its rocking keeps to its own x), as large on the
    // screen as the scene made it.
    float carBottom = backBottom;
    if (carro) {
        const Home* h = home(carro);
        const float d0 = v.depth(h->pos), d = kCarZ - v.eye.z;
        const float k = d / d0;
        const float halfPx = h->scale.y * 1.1f / v.perPixel(d0);
        const ot::Vec3 p = carro->position();
        carro->setScale(h->scale * k);
        carro->setPosition({p.x, v.worldY(backBottom + gap + halfPx, d), kCarZ});
        carBottom = backBottom + gap + 2 * halfPx;
    }
    // The band from the title down past the car, across the screen.
    if (faixa) {
        const Home* h = home(faixa);
        const float d = kBandZ - v.eye.z;
        const float top = bottom - 1, low = carBottom + gap;
        const float hWorld = (low - top) * v.perPixel(d);
        const float wWorld = screen.x * v.perPixel(d) * 1.05f;
        faixa->setScale({wWorld, hWorld, h->scale.z});
        faixa->setPosition({v.eye.x, v.worldY((top + low) * 0.5f, d), kBandZ});
    }
}
