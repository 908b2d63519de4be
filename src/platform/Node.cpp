#include "Node.hpp"

#include <algorithm>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

namespace ot {

namespace {
bool sameBits(const Quat& a, const Quat& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

// The cached values are computed by the same expressions as when nothing was kept, so the
// results are the same to the bit.
const Mat4& Node::placeWorld() const {
    const Mat4 local =
        glm::translate(Mat4(1), localPos_) * glm::mat4_cast(localRot_) * glm::scale(Mat4(1), localScale_);
    world_ = parent_ ? parent_->worldMatrix() * local : local;
    ++worldStamp_;
    stale_ &= static_cast<unsigned char>(~kWorld);
    return world_;
}

const Mat4& Node::inverseWorld() const {
    if (stale_ & kInverse) {
        inverse_ = glm::inverse(worldMatrix());
        stale_ &= static_cast<unsigned char>(~kInverse);
    }
    return inverse_;
}

Vec3 Node::placePosition() const {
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
    rotation_ = parent_ ? parent_->rotation() * localRot_ : localRot_;
    stale_ &= static_cast<unsigned char>(~kRotation);
    return rotation_;
}

const Quat& Node::inverseRotation() const {
    if (stale_ & kInverseRotation) {
        inverseRotation_ = glm::inverse(rotation());
        stale_ &= static_cast<unsigned char>(~kInverseRotation);
    }
    return inverseRotation_;
}

void Node::setRotation(Quat world) {
    const Quat parentInv = parent_ ? parent_->inverseRotation() : Quat(1, 0, 0, 0);
    // Asked again for the turn it was last given, under the same parent turn, and turned no
    // other way since: the same local turn would come out, so nothing is worked out or marked.
    // (The pieces along a straight road are set to the same turn every frame.)
    if (rotationSet_ && sameBits(world, rotationIn_) && sameBits(parentInv, rotationParentInv_) &&
        sameBits(localRot_, rotationOut_))
        return;
    localRot_ = parent_ ? parentInv * world : world;
    localRot_ = glm::normalize(localRot_);
    rotationSet_ = true;
    rotationIn_ = world;
    rotationParentInv_ = parentInv;
    rotationOut_ = localRot_;
    changed();
}

void Node::rotate(Vec3 degrees) { rotate(eulerToQuat(degrees)); }

void Node::rotate(Quat turn) {
    localRot_ = glm::normalize(localRot_ * turn);
    changed();
}

void Node::translate(Vec3 v) { setPosition(position() + rotation() * v); }

void Node::attach(Node* child) {
    if (child->parent_) child->parent_->detach(child);
    child->parent_ = this;
    children_.push_back(child);
    child->changed();
}

void Node::detach(Node* child) {
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
    child->parent_ = nullptr;
    child->changed();
}

}  // namespace ot
