// The credits held upright read as they do lying down: one title band at the top, BACK under
// it with the rocking car, on a band the scrolling credits pass behind.
#include "support/TestSupport.hpp"

#include "platform/GuiFit.hpp"
#include "state/GameControles.hpp"

#include <vector>

using namespace ot;
using namespace ot::test;

TEST(CreditsUpright, OneTitleBandAtTheTopWithBackAndTheCarOnABandTheCreditsPassBehind) {
    auto e = makeEngine(1, 1080, 2400);
    e->setDpi(404.9f);
    load(*e, "TelaCreditos");
    Scene& s = *e->scene();
    const Vec2 screen = e->screenSize();
    float carLeft = 1e9f, carRight = -1e9f;
    for (int frame = 0; frame < 240; ++frame) {
        step(*e);
        if (frame < 2) continue;  // the buttons settle for the screen
        Rect bar, band, back;
        ASSERT_TRUE(screenRectOf(s, object(*e, "TitleBar"), screen, bar));
        ASSERT_TRUE(screenRectOf(s, object(*e, "Faixa"), screen, band));
        ASSERT_TRUE(screenRectOf(s, object(*e, "Buttons/BtBack"), screen, back));
        ASSERT_TRUE(object(*e, "Faixa").renderer->enabled);
        EXPECT_NEAR(bar.y, 0, 1) << "the title band is not at the top";
        EXPECT_GE(back.y, bar.y + bar.h - 0.5f) << "BACK lies over the title";
        EXPECT_LE(band.y, bar.y + bar.h + 0.5f) << "a gap between the title band and the band under it";
        EXPECT_TRUE(band.x <= 0 && band.x + band.w >= screen.x) << "the band does not span the screen";
        EXPECT_LE(back.y + back.h, band.y + band.h) << "BACK hangs below the band";
        EXPECT_GE(back.x, -0.5f) << "BACK leaves the screen";
        // The car's parts on the band and on the screen, all the way through its rocking.
        SceneObject& car = object(*e, "Car");
        std::vector<Node*> parts{&car.node};
        for (size_t k = 0; k < parts.size(); ++k)
            for (Node* c : parts[k]->children())
                if (c) parts.push_back(c);
        for (Node* part : parts) {
            const Vec3 p = part->position();
            const Vec3 q = p - s.mainCamera()->object->node.position();
            const float half = s.mainCamera()->tanHalfView(screen.x / screen.y) * q.z;
            const float x = (q.x / (half * screen.x / screen.y) + 1) * 0.5f * screen.x;
            const float y = (1 - q.y / half) * 0.5f * screen.y;
            carLeft = std::min(carLeft, x);
            carRight = std::max(carRight, x);
            EXPECT_TRUE(y >= band.y && y <= band.y + band.h) << "a part of the car off the band at frame " << frame;
        }
        // Nearer the camera than the band: BACK and the car; farther: the credits.
        const float bandZ = object(*e, "Faixa").node.position().z;
        EXPECT_LT(object(*e, "Buttons/BtBack").node.position().z, bandZ);
        EXPECT_LT(car.node.position().z, bandZ);
        EXPECT_GT(object(*e, "Strips/Dizeres").node.position().z, bandZ);
    }
    EXPECT_GE(carLeft, 0) << "the car leaves the screen at the left";
    EXPECT_LE(carRight, screen.x);
    // Lying down again: the scene as it was made, no band.
    e->setScreenSize(2400, 1080);
    steps(*e, 3);
    EXPECT_FALSE(object(*e, "Faixa").renderer->enabled);
    GameControles::resetDefaults();
}
