// The benchmarks' limit program must draw the game's picture, or comparing costs with it
// means nothing: the race frame the game renders, written down and drawn again by the
// limit's renderer in the same context, must match the game's pixels to within rounding
// (and drawn with every face, as the game would without its culling).
#include "support/TestSupport.hpp"

#include "LimitRenderer.hpp"
#include "platform/gl/GlRenderer.hpp"
#include "platform/gl/Offscreen.hpp"
#include "track/PistaLines.hpp"

#include <cstdlib>

using namespace ot;
using namespace ot::test;

namespace {

constexpr int W = 480, H = 270;

struct Diff {
    long beyondRounding = 0;
    int maxChannel = 0;
};

// The limit's picture of the record, compared with the offscreen picture (rows top first).
Diff drawLimitAndCompare(OffscreenRenderer& off, const frame::Record& rec, bool cullClosed = true) {
    limit::LimitRenderer lim;
    std::string err;
    EXPECT_TRUE(lim.setUp(rec, err, cullClosed)) << err;
    GLuint fbo = 0, rb[2] = {};
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(2, rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, W, H);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
    glBindRenderbuffer(GL_RENDERBUFFER, rb[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, W, H);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
    glViewport(0, 0, W, H);
    lim.draw();
    std::vector<std::uint8_t> px(static_cast<size_t>(W) * H * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(2, rb);
    Diff d;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const auto game = off.readPixel(x, y);
            const std::uint8_t* l = &px[(static_cast<size_t>(H - 1 - y) * W + x) * 4];
            int worst = 0;
            for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(game[c] - l[c]));
            d.maxChannel = std::max(d.maxChannel, worst);
            if (worst > 1) ++d.beyondRounding;
        }
    return d;
}

}  // namespace

TEST(LimitPicture, RaceFrameInDayNightAndFogMatchesTheGameToThePixel) {
    setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 1);
    setenv("LP_NUM_THREADS", "2", 0);
    std::string err;
    auto off = createOffscreen(W, H, err);
    if (!off) GTEST_SKIP() << "no offscreen GL here: " << err;
    auto e = makeEngine(5, W, H);
    load(*e, "PlayCarComum");
    press(*e, Key::W);
    auto* track = find<PistaLines>(*e);
    ASSERT_TRUE(track);
    for (int f = 0; f < 420; ++f) {
        if (f % 200 == 100) press(*e, Key::D);  // a little steering, so the road bends under traffic
        if (f % 200 == 110) release(*e, Key::D);
        step(*e);
    }
    for (int phase : {2, 13, 14}) {
        track->cenario = phase;
        track->timeMudaTempo = 30;
        steps(*e, 3);
        std::vector<unsigned char> bytes;
        off->glRenderer()->captureNextFrame(&bytes);
        off->render(*e->scene(), &e->gui);
        frame::Record rec;
        ASSERT_TRUE(frame::read(bytes, rec)) << "phase " << phase;
        ASSERT_GT(rec.items.size(), 100u) << "a race frame has a road, cars and a dashboard";
        const Diff d = drawLimitAndCompare(*off, rec);
        EXPECT_EQ(d.beyondRounding, 0) << "phase " << phase << ": largest channel difference " << d.maxChannel;
        // The game culls the back faces of its cubes, cylinders and spheres: drawn with every
        // face, the picture is the same, so no culled face was one that shows.
        const Diff all = drawLimitAndCompare(*off, rec, false);
        EXPECT_EQ(all.beyondRounding, 0) << "phase " << phase << ", every face drawn: largest channel difference "
                                         << all.maxChannel;
        // And the limit culls them too: they are closed and wound alike.
        ASSERT_EQ(rec.meshes.size(), 6u);
        const int cube = limit::LimitRenderer::closedWinding(rec.meshes[static_cast<size_t>(Mesh::Cube)]);
        EXPECT_NE(cube, 0);
        EXPECT_EQ(limit::LimitRenderer::closedWinding(rec.meshes[static_cast<size_t>(Mesh::Cylinder)]), cube);
        EXPECT_EQ(limit::LimitRenderer::closedWinding(rec.meshes[static_cast<size_t>(Mesh::Sphere)]), cube);
        EXPECT_EQ(limit::LimitRenderer::closedWinding(rec.meshes[static_cast<size_t>(Mesh::Plane)]), 0);
    }
}
