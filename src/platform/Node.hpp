// A placed thing in the 3D scene. Left-handed world: x right, y up, z away from the camera.
#pragma once

#include "Math.hpp"

#include <vector>

namespace ot {

class SceneObject;

class Node {
public:
    explicit Node(SceneObject* owner) : owner_(owner) {}
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    SceneObject* object() const { return owner_; }
    Node* parent() const { return parent_; }
    const std::vector<Node*>& children() const { return children_; }

    // World position.
    Vec3 position() const {
        if (!parent_) return localPos_;
        return (stale_ & kPosition) ? placePosition() : position_;
    }
    void setPosition(Vec3 world);

    // World rotation.
    Quat rotation() const { return (stale_ & kRotation) ? placeRotation() : rotation_; }
    void setRotation(Quat world);
    // Rotation set from Euler angles in degrees (about z, then x, then y).
    void setEuler(Vec3 degrees) { setRotation(eulerToQuat(degrees)); }
    Vec3 euler() const { return quatToEuler(rotation()); }

    // Rotate by Euler angles about the node's own axes (post-multiplied).
    void rotate(Vec3 degrees);
    // The same by a turn already worked out (eulerToQuat of the angles): many nodes turned
    // alike (a car's wheels) share one.
    void rotate(Quat turn);
    // Move by rotation × v (not scaled).
    void translate(Vec3 v);

    Vec3 scale() const { return localScale_; }
    void setScale(Vec3 s) {
        localScale_ = s;
        changed();
    }

    Vec3 localPosition() const { return localPos_; }
    void setLocalPosition(Vec3 p) {
        localPos_ = p;
        changed();
    }
    Quat localRotation() const { return localRot_; }
    void setLocalRotation(Quat q) {
        localRot_ = q;
        changed();
    }

    const Mat4& worldMatrix() const { return (stale_ & kWorld) ? placeWorld() : world_; }
    // Which working-out of the world matrix stands now (it counts up each time the matrix is
    // worked out again): what is derived from the matrix and kept (a collider's box) is
    // still good while this is the same.
    unsigned worldStamp() const {
        worldMatrix();
        return worldStamp_;
    }
    // Counts up whenever a child of this node comes, leaves or moves (with this node or one
    // above it too). A node moved again before anything read where it stands counts once:
    // what is worked out from where the children stand (the bars' depths), every child read
    // before the count was taken, is still good while this is the same.
    unsigned childMoves() const { return childMoves_; }

    // Scene-graph wiring; used by the scene, not by components.
    void attach(Node* child);
    void detach(Node* child);

private:
    // The world matrix, its inverse, the world rotation, its inverse and the world position
    // are kept until this node or one above it moves: every node is placed and read many
    // times a frame. A stale node's subtree is stale too, so marking stops at the first node
    // already stale.
    void changed() {
        if (stale_ == kAllStale) return;
        stale_ = kAllStale;
        if (parent_) ++parent_->childMoves_;
        // Only the children read since they were last marked (a stale node's subtree is all
        // stale): a car's hundred parts, unread, are not each looked at on every move.
        Node* c = freshHead_;
        freshHead_ = nullptr;
        while (c) {
            Node* next = c->freshNext_;
            c->freshNext_ = nullptr;
            c->inFresh_ = false;
            c->changed();
            c = next;
        }
    }
    // Before a kept value is worked out: a node all stale until now joins its parent's list
    // of children to mark on the parent's next move.
    void unstaling() const {
        if (stale_ != kAllStale || !parent_ || inFresh_) return;
        inFresh_ = true;
        freshNext_ = parent_->freshHead_;
        parent_->freshHead_ = const_cast<Node*>(this);
    }
    const Mat4& inverseWorld() const;
    const Quat& inverseRotation() const;
    // Work the kept values out again (they were stale).
    const Mat4& placeWorld() const;
    Vec3 placePosition() const;
    Quat placeRotation() const;
    enum : unsigned char { kWorld = 1, kInverse = 2, kRotation = 4, kPosition = 8, kInverseRotation = 16, kAllStale = 31 };

    friend class Engine;  // keeps the previous game frame's pose for render blending
    friend class Scene;  // a kept copy taken again has no previous pose
    // What a read of the world position touches first, together in one cache line: a frame
    // reads bar and car positions many hundred times, each node in a different place.
    SceneObject* owner_;
    Node* parent_ = nullptr;
    mutable unsigned char stale_ = kAllStale;
    mutable Vec3 position_{0};
    Vec3 localPos_{0};
    Quat localRot_{1, 0, 0, 0};
    Vec3 localScale_{1};
    std::vector<Node*> children_;
    // The children that may not be all stale, each once: a list through the children
    // themselves (nothing to allocate).
    mutable Node* freshHead_ = nullptr;
    mutable Node* freshNext_ = nullptr;  // the next in the parent's list
    mutable bool inFresh_ = false;  // in the parent's list
    mutable Quat rotation_{1, 0, 0, 0};
    mutable Quat inverseRotation_{1, 0, 0, 0};
    mutable Mat4 world_{1};
    mutable Mat4 inverse_{1};
    mutable unsigned worldStamp_ = 0;
    unsigned childMoves_ = 0;
    // The pose at the start of the current game frame, if the object was active then.
    Vec3 prevPos_{0};
    Quat prevRot_{1, 0, 0, 0};
    Vec3 prevScale_{1};
    bool prevValid_ = false;
};

}  // namespace ot
