// The window draws a refresh only when its picture would differ from the one on the screen:
// the key must stay when nothing visible changes and move when anything does.
#include "support/TestSupport.hpp"

#include "app/window/PictureKey.hpp"
#include "platform/Engine.hpp"
#include "platform/Scene.hpp"
#include "platform/SceneObject.hpp"

#include <gtest/gtest.h>

using namespace ot;
using namespace ot::test;

TEST(PictureKey, AnIdleMenuKeepsItsKeyAndEveryVisibleChangeMovesIt) {
    auto e = makeEngine();
    Scene& menu = load(*e, "TelaPlay");
    steps(*e, 240);  // past the menu's opening
    auto key = [&] { return pictureKey(menu, &e->gui, 1280, 720); };
    const std::uint64_t idle = key();
    steps(*e, 30);
    EXPECT_EQ(key(), idle) << "nothing on the menu moves by itself";
    EXPECT_NE(pictureKey(menu, &e->gui, 1281, 720), idle) << "another drawable size";
    // The pointer over the first button lights it: the GUI's draw lists change.
    e->input.setPointer(Vec2(640, 720 - 150));
    steps(*e, 3);
    const std::uint64_t hovered = key();
    EXPECT_NE(hovered, idle);
    // Any drawn object moved, recoloured or hidden.
    SceneObject* drawn = nullptr;
    for (SceneObject* o : menu.objects())
        if (o->renderer && o->renderer->enabled && o->activeInHierarchy()) drawn = o;
    ASSERT_NE(drawn, nullptr);
    drawn->node.setLocalPosition(drawn->node.localPosition() + Vec3(0, 0.001f, 0));
    const std::uint64_t moved = key();
    EXPECT_NE(moved, hovered);
    drawn->renderer->material.color.r += 0.01f;
    EXPECT_NE(key(), moved);
    const std::uint64_t recoloured = key();
    drawn->renderer->enabled = false;
    EXPECT_NE(key(), recoloured);
}

TEST(PictureKey, ARaceChangesItsPictureEveryGameFrame) {
    auto e = makeEngine();
    Scene& race = load(*e, "PlayCarComum");
    press(*e, Key::W);
    steps(*e, 60);
    std::uint64_t last = pictureKey(race, &e->gui, 1280, 720);
    for (int i = 0; i < 30; ++i) {
        step(*e);
        const std::uint64_t k = pictureKey(race, &e->gui, 1280, 720);
        EXPECT_NE(k, last) << "frame " << i;
        last = k;
    }
}
