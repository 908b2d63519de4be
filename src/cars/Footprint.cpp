#include "cars/Footprint.hpp"

#include "platform/SceneObject.hpp"

#include <algorithm>
#include <cmath>

namespace footprint {

namespace {

// A mesh's own box: cube, quad and sphere 1 across, the cylinder 1 across and 2 along y, the
// plane 10 by 10.
bool meshBox(ot::Mesh m, ot::Vec3& lo, ot::Vec3& hi) {
    switch (m) {
        case ot::Mesh::Cube:
        case ot::Mesh::Sphere:
            lo = ot::Vec3(-0.5f);
            hi = ot::Vec3(0.5f);
            return true;
        case ot::Mesh::Cylinder:
            lo = {-0.5f, -1, -0.5f};
            hi = {0.5f, 1, 0.5f};
            return true;
        case ot::Mesh::Quad:
            lo = {-0.5f, -0.5f, 0};
            hi = {0.5f, 0.5f, 0};
            return true;
        case ot::Mesh::Plane:
            lo = {-5, 0, -5};
            hi = {5, 0, 5};
            return true;
        default: return false;
    }
}

void extend(Bounds& b, ot::Vec3 p) {
    if (!b.any) {
        b.min = b.max = p;
        b.any = true;
        return;
    }
    b.min = glm::min(b.min, p);
    b.max = glm::max(b.max, p);
}

void walk(const ot::SceneObject& o, const ot::Mat4& toBody, Bounds& b) {
    ot::Vec3 lo, hi;
    if (o.renderer && !o.renderer->transparent && meshBox(o.renderer->mesh, lo, hi)) {
        const ot::Mat4 m = toBody * o.node.worldMatrix();
        const bool round = o.renderer->mesh == ot::Mesh::Cylinder || o.renderer->mesh == ot::Mesh::Sphere;
        if (round) {
            // A wheel spun about its axis keeps its extent: measure the disc, not the corners
            // of the box round it. Each axis of the part adds |axis component| × half extent,
            // with x and z (the round ones) taken together.
            const ot::Vec3 c(m * ot::Vec4((lo + hi) * 0.5f, 1));
            const ot::Vec3 ax(m[0]), ay(m[1]), az(m[2]);
            const ot::Vec3 h = (hi - lo) * 0.5f;
            ot::Vec3 ext;
            for (int i = 0; i < 3; ++i)
                ext[i] = std::fabs(ay[i]) * h.y + std::sqrt(ax[i] * ax[i] * h.x * h.x + az[i] * az[i] * h.z * h.z);
            extend(b, c - ext);
            extend(b, c + ext);
        } else {
            for (int k = 0; k < 8; ++k) {
                const ot::Vec3 corner{(k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z};
                extend(b, ot::Vec3(m * ot::Vec4(corner, 1)));
            }
        }
    }
    for (auto& c : o.children) walk(*c, toBody, b);
}

}  // namespace

Bounds localBounds(const ot::SceneObject& body) {
    Bounds b;
    walk(body, glm::inverse(body.node.worldMatrix()), b);
    return b;
}

ot::Physics::Box placed(const ot::SceneObject& body, const Bounds& b) {
    return ot::Physics::placedBox(body.node.worldMatrix(), b.min, b.max);
}

bool overlapBeyond(const ot::Physics::Box& a, const ot::Physics::Box& b, float depth) {
    ot::Physics::Box sa = a, sb = b;
    const float d = depth * 0.5f;
    for (ot::Physics::Box* s : {&sa, &sb}) {
        // Axis 0 runs across the car, axis 2 along it; the height stays.
        s->half.x = std::max(0.0f, s->half.x - d);
        s->half.z = std::max(0.0f, s->half.z - d);
    }
    return ot::Physics::boxesOverlap(sa, sb);
}

}  // namespace footprint
