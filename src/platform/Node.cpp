/*
 * Keeps each node's place relative to its parent and works out world values from it only when
 * asked. A bit in stale_ marks each cached value that is out of date; the place and inverse
 * methods recompute through the parent's own cached values and clear their bit. Setters convert a
 * world value to a local one and then call changed(), as do attach and detach.
 */
#include "Node.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace ot {

// The cached values are computed by the same expressions as when nothing was kept, so the
// results are the same to the bit.
const Mat4& Node::placeWorld() const {
    unstaling();
    const Mat4 local =
        glm::translate(Mat4(1), localPos_) * glm::mat4_cast(localRot_) * glm::scale(Mat4(1), localScale_);
    // Asking the parent for its matrix brings outdated ancestors up to date first.
    world_ = parent_ ? parent_->worldMatrix() * local : local;
    ++worldStamp_;
    stale_ &= static_cast<unsigned char>(~kWorld);
    return world_;
}

const Mat4& Node::inverseWorld() const {
    if (stale_ & kInverse) {
        unstaling();
        inverse_ = glm::inverse(worldMatrix());
        stale_ &= static_cast<unsigned char>(~kInverse);
    }
    return inverse_;
}

Vec3 Node::placePosition() const {
    unstaling();
    // Uses parent_ unchecked, so it may only be called on a node that has a parent.
    position_ = Vec3(parent_->worldMatrix() * Vec4(localPos_, 1));
    stale_ &= static_cast<unsigned char>(~kPosition);
    return position_;
}

void Node::setPosition(Vec3 world) {
    if (!parent_) {
        localPos_ = world;
    } else {
        localPos_ = Vec3(parent_->inverseWorld() * Vec4(world, 1));
    }
    changed();
}

Quat Node::placeRotation() const {
    unstaling();
    rotation_ = parent_ ? parent_->rotation() * localRot_ : localRot_;
    stale_ &= static_cast<unsigned char>(~kRotation);
    return rotation_;
}

const Quat& Node::inverseRotation() const {
    if (stale_ & kInverseRotation) {
        unstaling();
        inverseRotation_ = glm::inverse(rotation());
        stale_ &= static_cast<unsigned char>(~kInverseRotation);
    }
    return inverseRotation_;
}

void Node::setRotation(Quat world) {
    localRot_ = parent_ ? parent_->inverseRotation() * world : world;
    // Repeated products drift from unit length through rounding, and a rotation must keep length
    // one.
    localRot_ = glm::normalize(localRot_);
    changed();
}

void Node::rotate(Vec3 degrees) { rotate(eulerToQuat(degrees)); }

void Node::rotate(Quat turn) {
    localRot_ = glm::normalize(localRot_ * turn);
    changed();
}

// v runs along the node's own axes but in world units, since scale plays no part.
void Node::translate(Vec3 v) { setPosition(position() + rotation() * v); }

// The child keeps its local values, so its world place changes with the new parent.
void Node::attach(Node* child) {
    if (child->parent_) child->parent_->detach(child);
    child->parent_ = this;
    children_.push_back(child);
    ++childMoves_;
    child->changed();
}

void Node::detach(Node* child) {
    ++childMoves_;
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
    if (child->inFresh_) {
        // Walks the links rather than the nodes, so removing the first child needs no case of its
        // own.
        Node** at = &freshHead_;
        while (*at && *at != child) at = &(*at)->freshNext_;
        if (*at) *at = child->freshNext_;
        child->freshNext_ = nullptr;
        child->inFresh_ = false;
    }
    child->parent_ = nullptr;
    child->changed();
}

}  // namespace ot
