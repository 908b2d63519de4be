/*
 * Holds input events between frames and plays them into Input in the order they came. The setters
 * append; deliver normally stops before a release whose press it has just handed over, so a quick
 * tap is seen as held in one frame and released in the next. The latest_ flags change as soon as
 * an event is queued, ahead of what Input has been told.
 */
#include "InputQueue.hpp"

#include <algorithm>

namespace ot {

namespace {
// Past this many waiting events (a flood no player makes), a frame takes them all.
constexpr size_t kMaxQueued = 4096;
}  // namespace

void InputQueue::push(InputEvent e) { events_.push_back(std::move(e)); }

void InputQueue::setKey(Key k, bool down) {
    latest_[static_cast<size_t>(k)] = down;
    InputEvent e;
    e.kind = InputEvent::KeyEv;
    e.key = k;
    e.down = down;
    push(std::move(e));
}

void InputQueue::setPointer(Vec2 pos) {
    // Consecutive moves keep only the last position.
    if (!events_.empty() && events_.back().kind == InputEvent::Pointer) {
        // Only the last event is looked at: in move, click, move the second move stays apart, so
        // the click keeps its place.
        events_.back().pos = pos;
        return;
    }
    InputEvent e;
    e.kind = InputEvent::Pointer;
    e.pos = pos;
    push(std::move(e));
}

void InputQueue::setPointerButton(bool down) {
    latestButton_ = down;
    InputEvent e;
    e.kind = InputEvent::Button;
    e.down = down;
    push(std::move(e));
}

void InputQueue::addText(std::string_view utf8) {
    if (utf8.empty()) return;
    InputEvent e;
    e.kind = InputEvent::Text;
    e.text = std::string(utf8);
    push(std::move(e));
}

void InputQueue::touchEvent(int id, TouchPhase phase, Vec2 pos) {
    InputEvent e;
    e.kind = InputEvent::TouchEv;
    e.touchId = id;
    e.phase = phase;
    e.pos = pos;
    push(std::move(e));
}

void InputQueue::focusLost() {
    // Input::focusLost releases the keys in Input itself, once this event is delivered.
    latest_.fill(false);
    latestButton_ = false;
    InputEvent e;
    e.kind = InputEvent::FocusLost;
    push(std::move(e));
}

void InputQueue::setTilt(float degrees) {
    // A sensor reports far more often than frames run: the last reading is the one.
    if (!events_.empty() && events_.back().kind == InputEvent::Tilt) {
        events_.back().pos.x = degrees;
        return;
    }
    InputEvent e;
    e.kind = InputEvent::Tilt;
    e.pos.x = degrees;
    push(std::move(e));
}

// Down, up, down, up of one key takes three calls: down; up and down; up. The queue cannot stall,
// since nothing counts as pressed when a call starts and the first event therefore goes through.
void InputQueue::deliver(Input& in) {
    // What went down in this frame: its release waits for the next one.
    std::array<bool, static_cast<size_t>(Key::Count)> pressed{};
    bool buttonPressed = false, anyPressed = false;
    std::vector<int> touchesBegun;
    const bool flood = events_.size() > kMaxQueued;
    size_t i = 0;
    for (; i < events_.size(); ++i) {
        const InputEvent& e = events_[i];
        if (!flood) {
            const bool releases =
                (e.kind == InputEvent::KeyEv && !e.down && pressed[static_cast<size_t>(e.key)]) ||
                (e.kind == InputEvent::Button && !e.down && buttonPressed) ||
                (e.kind == InputEvent::TouchEv && (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled) &&
                 std::find(touchesBegun.begin(), touchesBegun.end(), e.touchId) != touchesBegun.end()) ||
                (e.kind == InputEvent::FocusLost && anyPressed);
            // Everything behind the release waits too, so the order holds.
            if (releases) break;
        }
        switch (e.kind) {
            case InputEvent::KeyEv:
                // Asked before setKey changes the answer. A repeated down of a key already held is
                // no new press, so its release may go in the same frame.
                if (e.down && !in.physicalKey(e.key)) {
                    pressed[static_cast<size_t>(e.key)] = true;
                    anyPressed = true;
                }
                in.setKey(e.key, e.down);
                break;
            case InputEvent::Pointer: in.setPointer(e.pos); break;
            case InputEvent::Button:
                if (e.down) buttonPressed = anyPressed = true;
                in.setPointerButton(e.down);
                break;
            case InputEvent::TouchEv:
                // Began and Ended in one frame would leave the touch as Ended before
                // resolveTouches ran, and it would never get the pointer.
                if (e.phase == TouchPhase::Began) {
                    touchesBegun.push_back(e.touchId);
                    anyPressed = true;
                }
                in.touchEvent(e.touchId, e.phase, e.pos);
                break;
            case InputEvent::Text: in.addText(e.text); break;
            case InputEvent::FocusLost: in.focusLost(); break;
            case InputEvent::Tilt: in.setTilt(e.pos.x); break;
        }
    }
    events_.erase(events_.begin(), events_.begin() + static_cast<long>(i));
}

}  // namespace ot
