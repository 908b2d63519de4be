// The pointer dispatcher and the 3D buttons: looks, sound latches, clicks forwarded by name.
#include "ScreenTest.hpp"

#include "input/ButtonBehaviour.hpp"
#include "input/ButtonMessageBehaviour.hpp"
#include "input/InputController.hpp"

using namespace ot;
using namespace ot::test;
using namespace screens_test;

namespace {

// Counts the operations the buttons reach.
struct ClickTarget : ComponentT<ClickTarget> {
    static constexpr const char* kType = "ClickTarget";
    int a = 0, b = 0, c = 0;
    template <class M> static void messages(M& m) {
        m("GoA", &ClickTarget::GoA);
        m("GoB", &ClickTarget::GoB);
        m("GoC", &ClickTarget::GoC);
    }
    void GoA() { ++a; }
    void GoB() { ++b; }
    void GoC() { ++c; }
};

std::string button(const std::string& name, Vec3 p, const std::string& op) {
    char pos[96];
    std::snprintf(pos, sizeof pos, "[%g, %g, %g]", p.x, p.y, p.z);
    return R"({"name": ")" + name + R"(", "tag": "Button", "position": )" + pos +
           R"(, "scale": [2, 1, 1],
        "renderer": {"mesh": "quad"}, "collider": {"size": [1, 1, 0.2]}, "audio": {},
        "components": [
          {"type": "ButtonBehaviour", "normalButton": "normal", "overButton": "over", "pressButton": "press",
           "soundOver": "btn_over", "soundDown": "btn_down", "soundUp": "btn_up", "rendererButton": ")" +
           name + R"("},
          {"type": "ButtonMessageBehaviour", "nameMessageMethod": ")" +
           op + R"(", "target": "Screen"}]})";
}

// A camera at z -10 looking at +z; A and B side by side, C behind an untagged wall (on the
// line from the camera to C), D just
// beyond the pointer's reach. The dispatcher runs before or after the buttons.
std::string fixture(bool dispatcherFirst) {
    const std::string input = R"({"name": "Input", "components": [{"type": "InputController"}]},)";
    std::string s = R"({"materials": {"normal": {"color": [1, 0, 0, 1]}, "over": {"color": [0, 1, 0, 1]},
                                      "press": {"color": [0, 0, 1, 1]}},
      "objects": [
        {"name": "Camera", "position": [0, 0, -10], "camera": {"fov": 60}},)";
    if (dispatcherFirst) s += input;
    s += R"({"name": "Screen", "components": [{"type": "ClickTarget"}]},)";
    s += button("A", {-3, 0, 0}, "GoA") + "," + button("B", {3, 0, 0}, "GoB") + "," + button("C", {0, 3, 0}, "GoC") +
         ",";
    s += button("D", {0, -3, 51}, "GoC") + ",";
    s += R"({"name": "Wall", "position": [0, 1.8, -4], "scale": [3, 1, 0.2], "collider": {}})";
    if (!dispatcherFirst) s += "," + input.substr(0, input.size() - 1);
    s += "]}";
    return s;
}

enum Look { Normal, Over, Press, Other };
Look lookOf(Engine& e, const std::string& path) {
    const Color c = object(e, path).renderer->material.color;
    if (c == Color(1, 0, 0, 1)) return Normal;
    if (c == Color(0, 1, 0, 1)) return Over;
    if (c == Color(0, 0, 1, 1)) return Press;
    return Other;
}

// Plays of each clip on a button's audio source, watched frame by frame.
struct SoundWatch {
    AudioSource* a;
    int seen = 0;
    // Sounds started in the last frame, newest last (only the last clip is known).
    int fresh() {
        const int n = a->plays - seen;
        seen = a->plays;
        return n;
    }
    std::string clip() const { return a->clip() ? a->clip()->name : ""; }
};

class Buttons : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        e = makeEngine();
        loadText(*e, fixture(GetParam()));
        target = find<ClickTarget>(*e);
        step(*e);  // everything started
        away = {20, 20};
    }
    Vec2 at(const std::string& path) { return screenOf(*e, path); }
    SoundWatch watch(const std::string& path) {
        return SoundWatch{object(*e, path).audio.get(), object(*e, path).audio->plays};
    }
    ButtonBehaviour& bb(const std::string& path) { return *object(*e, path).get<ButtonBehaviour>(); }

    std::unique_ptr<Engine> e;
    ClickTarget* target = nullptr;
    Vec2 away;
};

}  // namespace
OT_COMPONENT(ClickTarget)

TEST_P(Buttons, ButtonsStartNormalAndHoverShowsTheOverLook) {
    EXPECT_EQ(lookOf(*e, "A"), Normal);
    pointerFrame(*e, at("A"), false);
    step(*e);  // whichever runs first, a steady hover shows the over look
    EXPECT_EQ(lookOf(*e, "A"), Over);
    EXPECT_EQ(lookOf(*e, "B"), Normal);
}

TEST_P(Buttons, APressIsClickedOnlyByAReleaseOnItsOwnButton) {
    auto snd = watch("A");
    // Pressed in empty space, dragged onto A and released there: A is only hovered.
    pointerFrame(*e, away, true);
    pointerFrame(*e, away, true);
    pointerFrame(*e, at("A"), true);
    EXPECT_EQ(lookOf(*e, "A"), Over);
    EXPECT_EQ(snd.fresh(), 1);
    EXPECT_EQ(snd.clip(), "btn_over");
    pointerFrame(*e, at("A"), false);
    EXPECT_EQ(target->a, 0);
    EXPECT_EQ(snd.fresh(), 0);
    // Pressed on A and held: the pressed look and one press sound; released on A: clicked.
    for (int i = 0; i < 20; ++i) pointerFrame(*e, at("A"), true);
    EXPECT_EQ(lookOf(*e, "A"), Press);
    EXPECT_EQ(snd.fresh(), 1) << "held: the press sound plays once";
    EXPECT_EQ(snd.clip(), "btn_down");
    EXPECT_EQ(target->a, 0);
    pointerFrame(*e, at("A"), false);
    EXPECT_EQ(target->a, 1);
    EXPECT_EQ(lookOf(*e, "A"), Normal);  // the release frame ends on the normal look
    EXPECT_EQ(snd.fresh(), 1);
    EXPECT_EQ(snd.clip(), "btn_up");
    EXPECT_EQ(bb("A").sndDown, 0);
    step(*e);
    EXPECT_EQ(lookOf(*e, "A"), Over);
    // Each click sounds the release again.
    pointerFrame(*e, at("A"), true);
    pointerFrame(*e, at("A"), false);
    EXPECT_EQ(target->a, 2);
    EXPECT_EQ(snd.fresh(), 2);  // press, release (the hover sound stays latched)
    EXPECT_EQ(snd.clip(), "btn_up");
}

TEST_P(Buttons, SlidingOffClicksNothingAndAKeepsItsPressLatch) {
    auto sa = watch("A");
    pointerFrame(*e, at("A"), true);
    EXPECT_EQ(bb("A").sndDown, 1);
    pointerFrame(*e, at("B"), true);
    pointerFrame(*e, at("B"), true);
    EXPECT_EQ(lookOf(*e, "A"), Normal);
    EXPECT_EQ(lookOf(*e, "B"), Over) << "B was not pressed";
    pointerFrame(*e, at("B"), false);
    EXPECT_EQ(target->b, 0);
    EXPECT_EQ(target->a, 0);
    // Slid off A and back onto it before letting go: still A's press, so A is clicked.
    pointerFrame(*e, at("A"), true);
    pointerFrame(*e, away, true);
    pointerFrame(*e, at("A"), true);
    pointerFrame(*e, at("A"), false);
    EXPECT_EQ(target->a, 1);
    sa.fresh();
    pointerFrame(*e, at("A"), true);
    EXPECT_EQ(sa.fresh(), 1);
    EXPECT_EQ(sa.clip(), "btn_down");
}

TEST_P(Buttons, ACancelledOrSlidingTouchClicksNothing) {
    // Cancelled while on A.
    e->input.touchEvent(1, TouchPhase::Began, at("A"));
    step(*e);
    EXPECT_EQ(lookOf(*e, "A"), Press);
    e->input.touchEvent(1, TouchPhase::Canceled, at("A"));
    step(*e);
    step(*e);
    EXPECT_EQ(target->a, 0);
    // Began on A, lifted on B.
    e->input.touchEvent(2, TouchPhase::Began, at("A"));
    step(*e);
    e->input.touchEvent(2, TouchPhase::Moved, at("B"));
    step(*e);
    e->input.touchEvent(2, TouchPhase::Ended, at("B"));
    step(*e);
    EXPECT_EQ(target->a + target->b, 0);
    // A second finger that went down while the first pointed is no pointer of its own.
    e->input.touchEvent(3, TouchPhase::Began, away);
    step(*e);
    e->input.touchEvent(4, TouchPhase::Began, at("B"));
    step(*e);
    e->input.touchEvent(4, TouchPhase::Ended, at("B"));
    step(*e);
    EXPECT_EQ(target->b, 0);
    e->input.touchEvent(3, TouchPhase::Ended, away);
    step(*e);
    // A plain tap still works.
    e->input.touchEvent(5, TouchPhase::Began, at("B"));
    step(*e);
    e->input.touchEvent(5, TouchPhase::Ended, at("B"));
    step(*e);
    EXPECT_EQ(target->b, 1);
}

TEST_P(Buttons, HoverSoundOncePerHoverSpell) {
    auto snd = watch("A");
    for (int i = 0; i < 30; ++i) pointerFrame(*e, at("A"), false);
    EXPECT_EQ(snd.fresh(), 1);
    EXPECT_EQ(snd.clip(), "btn_over");
    // Off for one frame is enough to re-arm it, whichever step runs first.
    pointerFrame(*e, away, false);
    pointerFrame(*e, away, false);
    EXPECT_EQ(lookOf(*e, "A"), Normal);
    for (int i = 0; i < 5; ++i) pointerFrame(*e, at("A"), false);
    EXPECT_EQ(snd.fresh(), 1);
    // Sliding straight from A onto B sounds B.
    auto sb = watch("B");
    pointerFrame(*e, at("B"), false);
    EXPECT_EQ(sb.fresh(), 1);
}

TEST_P(Buttons, AnUntaggedColliderInFrontBlocksTheButton) {
    auto snd = watch("C");
    for (int i = 0; i < 3; ++i) pointerFrame(*e, at("C"), true);
    pointerFrame(*e, at("C"), false);
    EXPECT_EQ(snd.fresh(), 0);
    EXPECT_EQ(target->c, 0);
    EXPECT_EQ(lookOf(*e, "C"), Normal);
    EXPECT_EQ(find<InputController>(*e)->hit().object, &object(*e, "Wall"));
}

TEST_P(Buttons, AButtonBeyondSixtyUnitsNeverReacts) {
    // D's front face lies 60.9 units away along the ray.
    auto snd = watch("D");
    for (int i = 0; i < 3; ++i) pointerFrame(*e, at("D"), true);
    pointerFrame(*e, at("D"), false);
    EXPECT_EQ(snd.fresh(), 0);
    EXPECT_EQ(target->c, 0);
    EXPECT_EQ(lookOf(*e, "D"), Normal);
    // Brought within reach, the same pointer clicks it.
    object(*e, "D").node.setPosition({0, -3, 45});
    pointerFrame(*e, at("D"), true);
    pointerFrame(*e, at("D"), false);
    EXPECT_EQ(target->c, 1);
}

TEST(ButtonsOutsideTheRules, MissingReceiversAreLoggedAndIncompleteButtonsAreHarmless) {
    auto e = makeEngine();
    loadText(*e, R"({"objects": [
        {"name": "Camera", "position": [0, 0, -10], "camera": {}},
        {"name": "Input", "components": [{"type": "InputController"}]},
        {"name": "Screen", "components": [{"type": "ClickTarget"}]},
        {"name": "Bare", "tag": "Button", "position": [-3, 0, 0], "collider": {}},
        {"name": "Mute", "tag": "Button", "position": [3, 0, 0], "collider": {},
         "components": [{"type": "ButtonBehaviour"}, {"type": "ButtonMessageBehaviour", "nameMessageMethod": "GoB", "target": "Screen"}]},
        {"name": "Aimless", "tag": "Button", "position": [0, 3, 0], "collider": {},
         "components": [{"type": "ButtonBehaviour"}, {"type": "ButtonMessageBehaviour", "nameMessageMethod": "GoA"}]}]})");
    step(*e);
    e->log.takeNew();
    // A button object with no receiver: one log line for each message sent to it.
    pointerFrame(*e, screenOf(*e, "Bare"), true);
    auto lines = e->log.takeNew();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("OnMouseOver"), std::string::npos);
    EXPECT_NE(lines[1].find("IsClickInDw"), std::string::npos);
    EXPECT_NE(lines[1].find("Bare"), std::string::npos);
    pointerFrame(*e, screenOf(*e, "Bare"), false);
    lines = e->log.takeNew();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("OnClick"), std::string::npos);
    // No renderer, materials or sounds: the click still goes through.
    click(*e, "Mute");
    EXPECT_EQ(find<ClickTarget>(*e)->b, 1);
    // No target: nothing happens, nothing is logged.
    click(*e, "Aimless");
    EXPECT_EQ(find<ClickTarget>(*e)->a, 0);
    EXPECT_TRUE(e->log.takeNew().empty());
    // A forwarded operation nobody answers is dropped silently.
    object(*e, "Mute").get<ButtonMessageBehaviour>()->nameMessageMethod = "Nobody";
    click(*e, "Mute");
    EXPECT_TRUE(e->log.takeNew().empty());
}

TEST(ButtonsOutsideTheRules, NoMainCameraMeansNoMessagesAndTheFlagsStillClear) {
    auto e = makeEngine();
    loadText(*e, R"({"objects": [
        {"name": "Input", "components": [{"type": "InputController"}]},
        {"name": "Bare", "tag": "Button", "position": [0, 0, 0], "collider": {}}]})");
    e->input.setPointer({640, 360});
    e->input.setPointerButton(true);
    steps(*e, 3);
    e->input.setPointerButton(false);
    step(*e);
    EXPECT_TRUE(e->log.takeNew().empty());
    auto* ic = find<InputController>(*e);
    EXPECT_FALSE(ic->isClickInDw);
    EXPECT_FALSE(ic->inClick);
}

TEST_P(Buttons, ATapWorksLikeAClick) {
    auto snd = watch("B");
    e->input.touchEvent(1, TouchPhase::Began, at("B"));
    step(*e);
    EXPECT_EQ(lookOf(*e, "B"), Press);
    EXPECT_EQ(snd.fresh(), 2);
    e->input.touchEvent(1, TouchPhase::Ended, at("B"));
    step(*e);
    EXPECT_EQ(target->b, 1);
    EXPECT_EQ(snd.clip(), "btn_up");
}

INSTANTIATE_TEST_SUITE_P(DispatcherFirstOrLast, Buttons, ::testing::Bool());
