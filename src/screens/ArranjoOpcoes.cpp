#include "screens/ArranjoOpcoes.hpp"

#include "platform/Engine.hpp"
#include "platform/GuiFit.hpp"
#include "platform/Scene.hpp"
#include "screens/BotoesAjustados.hpp"

#include <algorithm>

OT_COMPONENT(ArranjoOpcoes)

void ArranjoOpcoes::start() {
    if (!unidades) return;
    groupRow_ = unidades->localPosition();
    for (ot::Node* c : unidades->children())
        if (c) children_.push_back({c, c->localPosition()});
    started_ = true;
}

void ArranjoOpcoes::update() {
    if (!started_) return;
    const ot::Vec2 screen = engine().screenSize();
    const bool lying = screen.x >= screen.y;
    // Mark and button pairs, in the scene's order: each pair a row of the column.
    for (size_t i = 0; i < children_.size(); ++i) {
        const Home& h = children_[i];
        if (!lying) {
            h.node->setLocalPosition(h.row);
            continue;
        }
        const float row = static_cast<float>(i / 2);
        const bool mark = i % 2 == 0;
        h.node->setLocalPosition({mark ? -2.1f : 0.0f, passo * 0.5f - row * passo, h.row.z});
    }
    const ot::Vec3 home = lying ? lugarColuna : groupRow_;
    if (auto* fit = unidades->object() ? unidades->object()->get<BotoesAjustados>() : nullptr) fit->setHome(home);
    else unidades->setLocalPosition(home);
}

namespace {

// The screen rows (pixels, y downward) what a node shows spans; false when nothing.
bool rowsOf(ot::Scene& s, ot::Node* n, ot::Vec2 screen, float& y0, float& y1) {
    y0 = 1e9f;
    y1 = -1e9f;
    if (!n || !n->object() || !n->object()->activeInHierarchy()) return false;
    auto add = [&](ot::SceneObject& o) {
        ot::Rect r;
        if (o.activeInHierarchy() && o.renderer && o.renderer->enabled && ot::screenRectOf(s, o, screen, r)) {
            y0 = std::min(y0, r.y);
            y1 = std::max(y1, r.y + r.h);
        }
    };
    add(*n->object());
    for (ot::Node* c : n->children())
        if (c && c->object()) add(*c->object());
    return y1 > y0;
}

// The screen columns what a node's children show span (and the node itself, with self);
// false when nothing.
bool columnsOf(ot::Scene& s, ot::Node* n, ot::Vec2 screen, float& x0, float& x1, bool self = false) {
    x0 = 1e9f;
    x1 = -1e9f;
    if (!n || !n->object() || !n->object()->activeInHierarchy()) return false;
    auto add = [&](ot::SceneObject& o) {
        ot::Rect r;
        if (o.activeInHierarchy() && o.renderer && o.renderer->enabled && ot::screenRectOf(s, o, screen, r)) {
            x0 = std::min(x0, r.x);
            x1 = std::max(x1, r.x + r.w);
        }
    };
    if (self) add(*n->object());
    for (ot::Node* c : n->children())
        if (c && c->object()) add(*c->object());
    return x1 > x0;
}

// Moves a node across the screen (dx pixels right) or down it (dy pixels), at its own depth.
void moveBy(ot::Scene& s, ot::Node& n, ot::Vec2 screen, float dx, float dy) {
    const ot::Camera* cam = s.mainCamera();
    if (!cam || !cam->object) return;
    const ot::Node& eye = cam->object->node;
    float depth = (glm::inverse(eye.rotation()) * (n.position() - eye.position())).z;
    for (ot::Node* c : n.children())
        if (depth <= 0 && c) depth = (glm::inverse(eye.rotation()) * (c->position() - eye.position())).z;
    if (depth <= 0) return;
    const float perPixel = 2 * cam->tanHalfView(screen.x / screen.y) * depth / screen.y;
    n.setPosition(n.position() + eye.rotation() * ot::Vec3(dx * perPixel, -dy * perPixel, 0));
}
void moveDown(ot::Scene& s, ot::Node& n, ot::Vec2 screen, float dy) { moveBy(s, n, screen, 0, dy); }
void moveRight(ot::Scene& s, ot::Node& n, ot::Vec2 screen, float dx) { moveBy(s, n, screen, dx, 0); }

}  // namespace

void ArranjoOpcoes::onGui() {
    ot::Scene* s = object().scene();
    const ot::Vec2 screen = engine().screenSize();
    if (!started_ || !s) return;
    const float gap = gui().mm(1.5f);
    float above = -1, y0 = 0, y1 = 0;
    for (ot::Node* n : acima)
        if (rowsOf(*s, n, screen, y0, y1)) above = std::max(above, y1);
    if (above >= 0 && rowsOf(*s, unidades, screen, y0, y1) && y0 < above + gap) {
        moveDown(*s, *unidades, screen, above + gap - y0);
        rowsOf(*s, unidades, screen, y0, y1);
    }
    float r0 = 0, r1 = 0;
    if (leitura && rowsOf(*s, unidades, screen, y0, y1) && rowsOf(*s, leitura, screen, r0, r1) && r0 < y1 + gap)
        moveDown(*s, *leitura, screen, y1 + gap - r0);
    // The readout at the right edge, under the column, leaving the card the most room.
    if (screen.x < screen.y) return;
    float x0 = 0, x1 = 0;
    const float edge = screen.x - gui().mm(2);
    if (leitura && columnsOf(*s, leitura, screen, x0, x1) && x1 < edge) moveRight(*s, *leitura, screen, edge - x1);
    // BACK ends where the column under it ends, away from the title it stands beside.
    float c0 = 0, c1 = 0;
    if (!columnsOf(*s, unidades, screen, c0, c1)) return;
    for (ot::Node* n : acima)
        if (n && columnsOf(*s, n, screen, x0, x1, true) && x1 < c1 - 0.5f) moveRight(*s, *n, screen, c1 - x1);
}
