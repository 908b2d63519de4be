/*
 * Turns the raw events of a frame into the state that components query. Key events update the
 * physical keys, and the logical keys follow from those through the bindings; mouse and touch
 * events are stored and then merged into one pointer by resolveTouches. The order is events,
 * finishEvents, queries, endFrame. Presses and releases are flags that stay set until endFrame, so
 * a key that goes down and up within one frame reads as both pressed and released, and not held.
 */
#include "Input.hpp"

#include <algorithm>
#include <cmath>

namespace ot {

namespace {
struct KeyNameEntry {
    Key key;
    const char* name;
};
constexpr KeyNameEntry kKeyNames[] = {
    {Key::W, "W"},
    {Key::S, "S"},
    {Key::A, "A"},
    {Key::D, "D"},
    {Key::Escape, "Escape"},
    {Key::Up, "Up"},
    {Key::Down, "Down"},
    {Key::Left, "Left"},
    {Key::Right, "Right"},
    {Key::Return, "Return"},
    {Key::Space, "Space"},
    {Key::Backspace, "Backspace"},
    {Key::Tab, "Tab"},
    {Key::Delete, "Delete"},
    {Key::Home, "Home"},
    {Key::End, "End"},
    {Key::P, "P"},
    {Key::F11, "F11"},
    {Key::LAlt, "Left Alt"},
    {Key::RAlt, "Right Alt"},
    {Key::LShift, "Left Shift"},
    {Key::RShift, "Right Shift"},
    {Key::LCtrl, "Left Ctrl"},
    {Key::RCtrl, "Right Ctrl"},
    {Key::PadA, "Pad A"},
    {Key::PadB, "Pad B"},
    {Key::PadStart, "Pad Start"},
    {Key::PadLeftTrigger, "Pad Left Trigger"},
    {Key::PadRightTrigger, "Pad Right Trigger"},
    {Key::PadLeft, "Pad Left"},
    {Key::PadRight, "Pad Right"},
    {Key::PadUp, "Pad Up"},
    {Key::PadDown, "Pad Down"},
    {Key::PadLeftShoulder, "Pad Left Shoulder"},
    {Key::PadRightShoulder, "Pad Right Shoulder"},
};

// Indexed by the value of TouchPhase, so the order must match the enum; touchPhaseFromName also
// counts on there being five.
constexpr const char* kPhaseNames[] = {"began", "moved", "stationary", "ended", "cancelled"};
}  // namespace

// Compares without regard to ASCII case by raising both sides to capitals: "left alt" finds Left
// Alt. On an unknown name, out is left alone.
bool keyFromName(std::string_view name, Key& out) {
    for (auto& e : kKeyNames) {
        std::string_view n = e.name;
        if (n.size() != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < n.size() && same; ++i) {
            char a = n[i], b = name[i];
            if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
            if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
            same = a == b;
        }
        if (same) {
            out = e.key;
            return true;
        }
    }
    if (name == "Enter") {
        out = Key::Return;
        return true;
    }
    return false;
}

const char* keyName(Key k) {
    for (auto& e : kKeyNames)
        if (e.key == k) return e.name;
    return "?";
}

bool touchPhaseFromName(std::string_view name, TouchPhase& out) {
    for (int i = 0; i < 5; ++i)
        if (name == kPhaseNames[i]) {
            out = static_cast<TouchPhase>(i);
            return true;
        }
    if (name == "canceled") {
        out = TouchPhase::Canceled;
        return true;
    }
    return false;
}

const char* touchPhaseName(TouchPhase p) { return kPhaseNames[static_cast<int>(p)]; }

// The rows stand in the order of kLogical, since bindings are looked up by position and not by
// key: row 0 is W, row 4 Escape.
KeyBindings defaultKeyBindings() {
    return {{{Key::W, Key::Up, Key::PadRightTrigger, Key::PadA},
             {Key::S, Key::Down, Key::PadLeftTrigger, Key::PadB},
             {Key::A, Key::Left, Key::PadLeft},
             {Key::D, Key::Right, Key::PadRight},
             {Key::Escape, Key::P, Key::PadStart}}};
}

bool reachableBindings(const KeyBindings& b, std::string& why) {
    for (int i = 0; i < kLogicalKeys; ++i) {
        if (b[i].empty()) {
            why = std::string(keyName(kLogical[i])) + " would have no key";
            return false;
        }
        for (Key k : b[i])
            if (k == Key::Count) {
                why = std::string(keyName(kLogical[i])) + " has a key that does not exist";
                return false;
            }
        // Each pair is compared once, hence j from i + 1. A key listed twice for the same logical
        // key passes.
        for (int j = i + 1; j < kLogicalKeys; ++j)
            for (Key k : b[i])
                if (std::find(b[j].begin(), b[j].end(), k) != b[j].end()) {
                    why = std::string(keyName(k)) + " would serve both " + keyName(kLogical[i]) + " and " +
                          keyName(kLogical[j]);
                    return false;
                }
    }
    return true;
}

bool Input::setBindings(const KeyBindings& b, std::string& why) {
    if (!reachableBindings(b, why)) return false;
    bindings_ = b;
    // Held keys take effect under the new bindings at once: if Up is held and moves from W to S, W
    // reads as released and S as pressed in this frame.
    for (Key l : kLogical) refreshLogical(l);
    return true;
}

// Works out held_ afresh and records a change against its old value. A key outside kLogical takes
// its own physical state; a logical key needs one binding that is down and not lent, so letting go
// of W with Up still held gives no release.
void Input::refreshLogical(Key logical) {
    bool any = physical_[idx(logical)];
    for (int l = 0; l < kLogicalKeys; ++l)
        if (kLogical[l] == logical) {
            any = false;
            for (Key k : bindings_[l]) any = any || (physical_[idx(k)] && !lent_[idx(k)]);
        }
    const size_t i = idx(logical);
    if (any && !held_[i]) down_[i] = true;
    if (!any && held_[i]) up_[i] = true;
    held_[i] = any;
}

void Input::setKey(Key k, bool down) {
    if (listener) listener->onKey(k, down);
    if (down && !physical_[idx(k)]) {
        physDown_[idx(k)] = true;
        // Relies on the pad keys standing last in the enum, from PadA on. Repeats and releases
        // leave the device as it was.
        device_ = k >= Key::PadA ? InputDevice::Pad : InputDevice::Keys;
    }
    if (!down && physical_[idx(k)]) physUp_[idx(k)] = true;
    physical_[idx(k)] = down;
    bool bound = false;
    for (int l = 0; l < kLogicalKeys; ++l)
        for (Key b : bindings_[l])
            if (b == k) {
                refreshLogical(kLogical[l]);
                if (kLogical[l] == k) bound = true;
            }
    // A logical key whose own key was bound elsewhere still follows its bindings.
    if (!bound) refreshLogical(k);
}

// The physical state stays. Lending a held key releases its logical key, and handing it back while
// still held presses that anew, both unless another binding holds it.
void Input::lendToMenu(Key k, bool lent) {
    if (lent_[idx(k)] == lent) return;
    lent_[idx(k)] = lent;
    for (int l = 0; l < kLogicalKeys; ++l)
        for (Key b : bindings_[l])
            if (b == k) refreshLogical(kLogical[l]);
}

void Input::returnLentKeys() {
    for (size_t i = 0; i < lent_.size(); ++i)
        if (lent_[i]) lendToMenu(static_cast<Key>(i), false);
}

void Input::setPointerButton(bool down) {
    if (listener) listener->onPointerButton(down);
    if (down != mouseHeld_) {
        mouseActive_ = true;
        device_ = InputDevice::Keys;
    }
    if (down && !mouseHeld_) mousePressed_ = true;
    if (!down && mouseHeld_) mouseReleased_ = true;
    mouseHeld_ = down;
}

namespace {
constexpr float kDegrees = 57.29578f;
}  // namespace

float leanRight(Vec3 up, int screenAngle) {
    const float length = std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z);
    if (!(length > 0) || !std::isfinite(length)) return 0;
    // The screen's right in the device's axes: the device's right edge upright, its bottom
    // edge with the picture turned a quarter counter-clockwise, and so on.
    const int quarter = ((screenAngle % 360 + 360) % 360 + 45) / 90 % 4;
    // The angle is brought into 0..359 and rounded to the nearest quarter: -90 becomes 270, then
    // (270 + 45) / 90 = 3; 350 gives 395 / 90 = 4, which wraps to 0.
    static constexpr float kRightX[4] = {1, 0, -1, 0}, kRightY[4] = {0, -1, 0, 1};
    // With the picture upright and up = (-0.5, 0.866, 0), along is -0.5 and the lean asin(0.5) =
    // 30 degrees. The clamp below keeps rounding from taking asin out of its range.
    const float along = (up.x * kRightX[quarter] + up.y * kRightY[quarter]) / length;
    // Leaning right lowers the screen's right side: "up" points away from it.
    return std::asin(std::clamp(-along, -1.0f, 1.0f)) * kDegrees;
}

// The result has length 1. Flat on its back (beta 0) with gamma 30 it is about (-0.5, 0, 0.87),
// which leanRight reads as 30 degrees at screen angle 0.
Vec3 upFromOrientation(float beta, float gamma) {
    const float b = beta / kDegrees, g = gamma / kDegrees;
    return {-std::cos(b) * std::sin(g), std::sin(b), std::cos(b) * std::cos(g)};
}

void Input::setTilt(float degrees) {
    if (!std::isfinite(degrees)) return;
    const float kept = std::round(std::clamp(degrees, -90.0f, 90.0f) * 10.0f) / 10.0f;
    // tilt_ starts at 0, so without hasTilt_ a first reading of 0 would look unchanged and never
    // register.
    if (hasTilt_ && kept == tilt_) return;
    hasTilt_ = true;
    tilt_ = kept;
    if (listener) listener->onTilt(kept);
}

void Input::touchEvent(int id, TouchPhase phase, Vec2 pos) {
    auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == id; });
    // No hand has more fingers than this: a touch beyond them is not seen (nor recorded),
    // which keeps every search of the list short however many a device or file reports.
    if (it == touches_.end() && touches_.size() >= static_cast<size_t>(kMaxTouches)) return;
    if (listener) listener->onTouch(id, phase, pos);
    device_ = InputDevice::Touch;
    if (it == touches_.end()) {
        // A finger first heard of in mid-move begins here, or resolveTouches would not decide its
        // owner. The listener has already been given the phase as reported.
        if (phase == TouchPhase::Moved || phase == TouchPhase::Stationary) phase = TouchPhase::Began;
        touches_.push_back(Touch{id, pos, phase});
    } else {
        // A touch that began this frame still reads as began if it also moved.
        const bool beganNow =
            it->phase == TouchPhase::Began &&
            std::find(touchedThisFrame_.begin(), touchedThisFrame_.end(), id) != touchedThisFrame_.end();
        // Began alone does not prove the touch is new, as the phase stays from the last frame
        // until finishEvents; hence the search above. Began then Moved keeps Began at the new
        // position, Began then Ended becomes Ended.
        it->position = pos;
        if (!(beganNow && (phase == TouchPhase::Moved || phase == TouchPhase::Stationary))) it->phase = phase;
    }
    if (std::find(touchedThisFrame_.begin(), touchedThisFrame_.end(), id) == touchedThisFrame_.end())
        touchedThisFrame_.push_back(id);
}

void Input::finishEvents() {
    for (auto& t : touches_) {
        const bool reported =
            std::find(touchedThisFrame_.begin(), touchedThisFrame_.end(), t.id) != touchedThisFrame_.end();
        // Must precede resolveTouches: a Began left from the last frame would have its owner
        // decided again and press the pointer twice.
        if (!reported) t.phase = TouchPhase::Stationary;
    }
    resolveTouches();
}

// May run twice in a frame, because it sets the pointer's flags outright. If new regions cover a
// touch that began this frame, the second run hands it to them and the pointer falls back to the
// mouse.
void Input::resolveTouches() {
    for (auto& t : touches_) {
        if (t.phase != TouchPhase::Began) continue;
        bool inRegion = false;
        for (const Vec4& r : regions_)
            inRegion =
                inRegion || (t.position.x >= r.x && t.position.y >= r.y && t.position.x <= r.z && t.position.y <= r.w);
        t.owner = inRegion ? TouchOwner::Regions : TouchOwner::None;
    }
    // The pointer's finger keeps the pointer until it lifts; then only a finger that begins
    // later takes it, so a second finger already down never turns into a click.
    Touch* p = nullptr;
    for (auto& t : touches_)
        if (t.id == pointerTouch_ && t.owner != TouchOwner::Regions) p = &t;
    if (!p && touchPointer_)
        for (auto& t : touches_)
            if (t.phase == TouchPhase::Began && t.owner != TouchOwner::Regions) {
                p = &t;
                break;
            }
    pointerTouch_ = p ? p->id : -1;
    for (auto& t : touches_)
        if (t.owner != TouchOwner::Regions) t.owner = &t == p ? TouchOwner::Pointer : TouchOwner::None;
    if (p) {
        const bool down = p->phase != TouchPhase::Ended && p->phase != TouchPhase::Canceled;
        pointer_ = p->position;
        pointerPressed_ = p->phase == TouchPhase::Began;
        // A cancelled touch lets the pointer go without a release, so code waiting for
        // pointerReleased does not take it for a click.
        pointerReleased_ = p->phase == TouchPhase::Ended;
        pointerCancelled_ = p->phase == TouchPhase::Canceled;
        pointerHeld_ = down;
        touchDriven_ = true;
    } else {
        if (touchDriven_) {
            // The finger lifted last frame: the pointer is up now.
            touchDriven_ = false;
            pointerHeld_ = false;
        }
        pointer_ = mousePos_;
        pointerHeld_ = mouseHeld_;
        pointerPressed_ = mousePressed_;
        pointerReleased_ = mouseReleased_;
        pointerCancelled_ = false;
    }
}

// Held keys, the mouse button and live touches carry over. Clearing touchedThisFrame_ is what lets
// finishEvents notice a touch that stays silent in the next frame.
void Input::endFrame() {
    down_.fill(false);
    up_.fill(false);
    physDown_.fill(false);
    physUp_.fill(false);
    mousePressed_ = mouseReleased_ = false;
    pointerPressed_ = pointerReleased_ = pointerCancelled_ = false;
    mouseActive_ = false;
    touches_.erase(
        std::remove_if(touches_.begin(), touches_.end(),
                       [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }),
        touches_.end());
    touchedThisFrame_.clear();
    text_.clear();
}

void Input::releaseAll() {
    for (size_t i = 0; i < physical_.size(); ++i)
        if (physical_[i]) setKey(static_cast<Key>(i), false);
    if (mouseHeld_) setPointerButton(false);
}

}  // namespace ot

namespace ot {
void Input::focusLost() {
    // Not the player's doing: the kind of input last used stays.
    const InputDevice used = device_;
    // The releases come first, so that a held Escape is up and the pair below counts as a new
    // press.
    releaseAll();
    setKey(Key::Escape, true);
    setKey(Key::Escape, false);
    device_ = used;
}
}  // namespace ot
