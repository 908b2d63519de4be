#include "Node.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace ot {

Mat4 Node::worldMatrix() const {
    Mat4 local = glm::translate(Mat4(1), localPos_) * glm::mat4_cast(localRot_) *
                 glm::scale(Mat4(1), localScale_);
    return parent_ ? parent_->worldMatrix() * local : local;
}

Vec3 Node::position() const {
    if (!parent_) return localPos_;
    return Vec3(parent_->worldMatrix() * Vec4(localPos_, 1));
}

void Node::setPosition(Vec3 world) {
    if (!parent_) {
        localPos_ = world;
        return;
    }
    localPos_ = Vec3(glm::inverse(parent_->worldMatrix()) * Vec4(world, 1));
}

Quat Node::rotation() const { return parent_ ? parent_->rotation() * localRot_ : localRot_; }

void Node::setRotation(Quat world) {
    localRot_ = parent_ ? glm::inverse(parent_->rotation()) * world : world;
    localRot_ = glm::normalize(localRot_);
}

void Node::rotate(Vec3 degrees) { localRot_ = glm::normalize(localRot_ * eulerToQuat(degrees)); }

void Node::translate(Vec3 v) { setPosition(position() + rotation() * v); }

void Node::attach(Node* child) {
    if (child->parent_) child->parent_->detach(child);
    child->parent_ = this;
    children_.push_back(child);
}

void Node::detach(Node* child) {
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
    child->parent_ = nullptr;
}

}  // namespace ot
