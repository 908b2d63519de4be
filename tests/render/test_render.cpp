// Offscreen rendering: what the camera sees lands where it must, switched-off things draw
// nothing, draws are batched, and the GUI is drawn over the scene.
#include "support/TestSupport.hpp"

#include "platform/gl/Offscreen.hpp"
#include "platform/gl/GlRenderer.hpp"

#include <array>
#include <vector>

#include <cstdlib>
#include <new>

using namespace ot;
using namespace ot::test;

namespace {

// Small enough for software rendering to stay quick. The pixel positions below are worked out from
// these two, at 4:3.
constexpr int W = 160, H = 120;

using Px = std::array<std::uint8_t, 4>;

// The tolerance holds for each channel on its own, so the default passes 247 for 255. Alpha is not
// compared.
bool near(Px p, int r, int g, int b, int tol = 8) {
    return std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
}

std::string show(Px p) {
    return "(" + std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + ")";
}

// Each test gets its own offscreen renderer and engine. A test calls scene() to load its objects,
// draw() to run a frame, then at() to read the picture. Where no GL context can be made, SetUp
// skips the test before the engine exists, so the test body does not run.
class Render : public ::testing::Test {
protected:
    void SetUp() override {
        // Mesa reads these from the environment, so they must be set before the context is
        // created. The version override replaces a value already there, while the thread count
        // (last argument 0) gives way to one the caller has set.
        setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 1);
        setenv("LP_NUM_THREADS", "2", 0);
        std::string err;
        off = createOffscreen(W, H, err);
        if (!off) GTEST_SKIP() << "no offscreen GL here: " << err;
        engine = makeEngine(1, W, H);
    }
    // A scene with a camera at z = -5 looking along +z, black background.
    Scene& scene(const std::string& objects) {
        // The argument is a list of JSON objects without brackets. The comma after the camera is
        // added only when the list has something in it, as JSON allows no trailing comma.
        return loadText(*engine, R"({"clearColor": [0,0,0,1], "objects": [
            {"name": "Cam", "position": [0, 0, -5], "camera": {"fov": 60}} )" +
                                     (objects.empty() ? std::string() : "," + objects) + "]}");
    }
    void draw() {
        // The frame is drawn as part of the step, so pixels and draw counts read afterwards belong
        // to the state the step left, not to the one before it.
        engine->setRenderer(off.get());
        step(*engine);
    }
    // Row 0 is the top of the picture, so a point higher in the world has a smaller y here.
    Px at(int x, int y) { return off->readPixel(x, y); }

    // Declared before the engine so that it is destroyed after it: the engine is handed a plain
    // pointer to this renderer and must not outlive it.
    std::unique_ptr<OffscreenRenderer> off;
    std::unique_ptr<Engine> engine;
};

TEST_F(Render, CubeAppearsWhereTheCameraLooksInALeftHandedWorld) {
    scene(R"({"name": "Red", "renderer": {"mesh": "cube", "color": [1,0,0,1]}},
             {"name": "Green", "position": [2, 0, 0], "renderer": {"mesh": "cube", "color": [0,1,0,1]}},
             {"name": "Blue", "position": [0, 1.5, 0], "renderer": {"mesh": "cube", "color": [0,0,1,1]}})");
    draw();
    EXPECT_TRUE(near(at(W / 2, H / 2), 255, 0, 0)) << show(at(W / 2, H / 2));
    // +x is to the right of the picture, +y is up.
    const int gx = W / 2 + static_cast<int>(2.0f / (5 * std::tan(glm::radians(30.0f)) * W / H) * W / 2);
    // Half the view's width at distance 5 is 5 * tan 30° * 160 / 120 = 3.85, so x = 2 lies 0.52 of
    // the way to the right edge: 41 pixels past the middle, column 121.
    EXPECT_TRUE(near(at(gx, H / 2), 0, 255, 0)) << show(at(gx, H / 2));
    // The mirrored column, 38, must stay black: the green cube would land there if the picture
    // were flipped left to right.
    EXPECT_TRUE(near(at(W - 1 - gx, H / 2), 0, 0, 0));
    // Here 1.5 of a half height of 2.89 makes 31 pixels, taken away because rows count downwards:
    // row 29.
    const int by = H / 2 - static_cast<int>(1.5f / (5 * std::tan(glm::radians(30.0f))) * H / 2);
    EXPECT_TRUE(near(at(W / 2, by), 0, 0, 255)) << show(at(W / 2, by));
    EXPECT_TRUE(near(at(2, 2), 0, 0, 0));
    EXPECT_EQ(off->drawCalls(), 1);  // three cubes, one mesh, no texture: one instanced draw
}

TEST_F(Render, NearerCubeHidesFartherOne) {
    scene(R"({"name": "Far", "position": [0, 0, 3], "scale": [3,3,1], "renderer": {"mesh": "cube", "color": [0,1,0,1]}},
             {"name": "Near", "renderer": {"mesh": "cube", "color": [1,0,0,1]}})");
    draw();
    // Both cubes cover the middle pixel, the red one's front face 4.5 from the camera and the
    // green one's 7.5.
    EXPECT_TRUE(near(at(W / 2, H / 2), 255, 0, 0));
}

TEST_F(Render, DisabledRendererOrInactiveObjectDrawsNothing) {
    Scene& s = scene(R"({"name": "Off", "renderer": {"mesh": "cube", "color": [1,0,0,1], "enabled": false}},
                        {"name": "Parent", "active": false, "children": [
                          {"name": "Child", "renderer": {"mesh": "sphere", "color": [0,1,0,1]}}]})");
    draw();
    EXPECT_TRUE(near(at(W / 2, H / 2), 0, 0, 0)) << show(at(W / 2, H / 2));
    EXPECT_EQ(off->drawCalls(), 0);
    // The parent is still inactive, so the red cube must appear alone at the spot the sphere
    // shares with it.
    s.find("Off")->renderer->enabled = true;
    draw();
    EXPECT_TRUE(near(at(W / 2, H / 2), 255, 0, 0));
    // The renderer stays enabled here: the object's own switch must be enough to hide it. The
    // child in turn comes back through its parent, without being touched itself.
    s.find("Off")->setActive(false);
    s.find("Parent")->setActive(true);
    draw();
    EXPECT_TRUE(near(at(W / 2, H / 2), 0, 255, 0));
}

TEST_F(Render, TexturedQuadIsUprightAndTransparentPixelsShowWhatIsBehind) {
    // Top row green, bottom row transparent.
    Texture& t = engine->assets.defineTexture("test_half");
    // The pixels are filled in by hand instead of being read from a file, so size and flags are
    // set by hand too. The rows run from the top: the first four bytes are the green one.
    t.width = 1;
    t.height = 2;
    t.rgba = {0, 255, 0, 255, 0, 0, 0, 0};
    t.hasAlpha = t.loaded = true;
    scene(
        R"({"name": "Back", "position": [0, 0, 2], "scale": [6, 6, 0.1], "renderer": {"mesh": "cube", "color": [1,0,0,1]}},
             {"name": "Pic", "scale": [2, 2, 1], "renderer": {"mesh": "quad", "texture": "test_half"}})");
    draw();
    // The quad reaches about 21 pixels above and below the middle, so 10 pixels either way is near
    // the centre of each half. An upside-down picture would swap the two results.
    EXPECT_TRUE(near(at(W / 2, H / 2 - 10), 0, 255, 0)) << show(at(W / 2, H / 2 - 10));
    EXPECT_TRUE(near(at(W / 2, H / 2 + 10), 255, 0, 0)) << show(at(W / 2, H / 2 + 10));
}

// A renderer outlives the engines it draws for (tests, screenshots): a new picture made at
// the address of a freed one must be uploaded, not mistaken for the old one.
TEST_F(Render, NewPictureAtAFreedPicturesAddressIsItsOwn) {
    Scene& s = scene(R"({"name": "Pic", "scale": [4, 4, 1], "renderer": {"mesh": "quad"}})");
    // Raw storage in which both textures are built in turn, which guarantees the same address
    // instead of hoping the allocator reuses it.
    alignas(Texture) unsigned char place[sizeof(Texture)];
    auto make = [&](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        auto* t = new (place) Texture();
        t->width = t->height = 2;
        for (int i = 0; i < 4; ++i) t->rgba.insert(t->rgba.end(), {r, g, b, 255});
        t->loaded = true;
        return t;
    };
    Texture* red = make(255, 0, 0);
    s.find("Pic")->renderer->setTexture(red);
    draw();
    EXPECT_TRUE(near(at(W / 2, H / 2), 255, 0, 0)) << show(at(W / 2, H / 2));
    // An object built by placement new is ended by calling its destructor, and the storage remains
    // for the next one. The quad points at a dead texture until setTexture below, so nothing may
    // be drawn in between.
    red->~Texture();
    Texture* green = make(0, 255, 0);  // same address
    s.find("Pic")->renderer->setTexture(green);
    draw();
    EXPECT_TRUE(near(at(W / 2, H / 2), 0, 255, 0)) << show(at(W / 2, H / 2));
    green->~Texture();
}

TEST_F(Render, BlendedColourAndOverlayOverNearerGeometry) {
    scene(
        R"({"name": "Wall", "position": [0, 0, 1], "scale": [4, 4, 0.1], "renderer": {"mesh": "cube", "color": [1,0,0,1]}},
             {"name": "Glass", "position": [0, 0, 0], "renderer": {"mesh": "quad", "color": [1,1,1,0.5]}},
             {"name": "Badge", "position": [1.2, 0, 3], "scale": [0.6, 0.6, 1], "renderer": {"mesh": "quad", "color": [0,0,1,1], "overlay": true}})");
    draw();
    // Half white over red: red stays 255, green and blue become 0.5 * 255 = 128.
    EXPECT_TRUE(near(at(W / 2, H / 2), 255, 128, 128, 12)) << show(at(W / 2, H / 2));
    // The badge stands behind the wall but ignores depth.
    const int bx = W / 2 + static_cast<int>(1.2f / (8 * std::tan(glm::radians(30.0f)) * W / H) * W / 2);
    // At distance 8 the badge's centre falls 15 pixels right of the middle, column 95. The glass
    // ends near column 90 and the wall reaches about 115, so only the wall could hide the badge
    // here.
    EXPECT_TRUE(near(at(bx, H / 2), 0, 0, 255)) << show(at(bx, H / 2));
}

TEST_F(Render, EightyBarsInOneDrawCall) {
    std::string bars =
        R"({"name": "Track", "children": [{"name": "Bar{i}", "repeat": {"count": 80, "position": [0, 0, 0.16]},
                       "position": [0, -1, 0], "scale": [0.8, 1, 0.016], "renderer": {"mesh": "plane", "color": [0.5,0.5,0.5,1]}}]})";
    Scene& s = scene(bars);
    // Each bar its own colour: still one draw.
    for (int i = 0; i < 80; ++i)
        s.find("Track/Bar" + std::to_string(i))->renderer->setColor({i / 80.0f, 0.2f, 0.3f, 1});
    draw();
    EXPECT_EQ(off->drawCalls(), 1);
}

TEST_F(Render, GuiPictureDrawnOverTheScene) {
    Texture& t = engine->assets.defineTexture("test_yellow");
    t.width = t.height = 4;
    t.rgba.assign(4 * 4 * 4, 255);
    // Clearing every fourth byte from index 2 takes out the blue and leaves opaque yellow.
    for (size_t i = 2; i < t.rgba.size(); i += 4) t.rgba[i] = 0;
    t.loaded = true;
    // The front face reaches 4.5 to each side at distance 4.5, where the view is only 3.46 wide to
    // each side, so red fills the whole screen.
    scene(R"({"name": "Red", "scale": [9, 9, 1], "renderer": {"mesh": "cube", "color": [1,0,0,1]}})");
    engine->setRenderer(off.get());
    // The GUI pass is opened, filled and closed by hand, then rendered directly without a step, so
    // the test decides exactly what the pass holds.
    engine->input.finishEvents();
    engine->gui.beginPass(engine->input, 1 / 60.0f);
    engine->gui.label(Rect{10, 20, 40, 40}, &t);
    engine->gui.endPass();
    off->render(*engine->scene(), &engine->gui);
    EXPECT_TRUE(near(at(30, 40), 255, 255, 0)) << show(at(30, 40));  // 40 px square from (10, 20), top left
    // Ten rows below the label's lower edge at 60. Were the GUI's y axis turned over, the label
    // would cover rows 60 to 100 and this pixel would be yellow.
    EXPECT_TRUE(near(at(30, 70), 255, 0, 0));
    EXPECT_TRUE(near(at(5, 40), 255, 0, 0));
    EXPECT_GE(off->drawCalls(), 2);
}

TEST_F(Render, ANoticeDarkensTheWholeScreenUnderItsPictureAndIsNoControl) {
    scene(R"({"name": "Red", "scale": [9, 9, 1], "renderer": {"mesh": "cube", "color": [1,0,0,1]}})");
    Texture* hint = engine->assets.texture("rotate_hint");
    // A null picture is how a notice is taken away again, so a missing one must stop the test
    // here.
    ASSERT_NE(hint, nullptr);
    engine->gui.setNotice(hint);
    draw();
    EXPECT_TRUE(engine->gui.records().empty());
    // The red behind is darkened at the corners, the picture's dark card lies at the middle.
    const Px corner = at(1, 1), middle = at(W / 2 - W / 8, H / 2 + H / 4);
    // Undarkened, the corner's red would be 255, so more than three quarters of it must be gone.
    EXPECT_LT(corner[0], 60) << show(corner);
    EXPECT_TRUE(near(middle, 16, 20, 36)) << show(middle);
    engine->gui.setNotice(nullptr);
    draw();
    // Once the notice is cleared, the next frame must show the full red again.
    EXPECT_TRUE(near(at(W / 2, H / 2), 255, 0, 0));
}

TEST_F(Render, ScreenshotIsWritten) {
    scene(R"({"name": "Red", "renderer": {"mesh": "cube", "color": [1,0,0,1]}})");
    draw();
    const ot::test::TempFolder dir;
    const std::string path = dir / "shot.png";
    ASSERT_TRUE(off->savePng(path));
    Texture png;
    png.path = path;
    // The file is read back by the engine's own texture loader, so the size and pixels checked are
    // those that went through the PNG.
    ASSERT_TRUE(png.load());
    EXPECT_EQ(png.width, W);
    EXPECT_EQ(png.height, H);
    // Four bytes a pixel, rows packed without gaps: (60 * 160 + 80) * 4 = 38720.
    const size_t mid = (static_cast<size_t>(H / 2) * W + W / 2) * 4;
    EXPECT_EQ(png.rgba[mid], 255);
    EXPECT_EQ(png.rgba[mid + 1], 0);
}

}  // namespace

namespace {

// The race is the busiest scene: its draws must stay batched.
TEST(RaceScene, RendersInAFewDozenDrawCalls) {
    setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 1);
    std::string err;
    auto off = createOffscreen(320, 180, err);
    if (!off) GTEST_SKIP() << "no offscreen GL here: " << err;
    auto e = makeEngine(1, 320, 180);
    load(*e, "PlayCarComum");
    e->setRenderer(off.get());
    press(*e, Key::W);
    int most = 0;
    for (int f = 0; f < 240; ++f) {
        step(*e);
        // The count varies along the race, so the limit is held against the worst frame, not the
        // last one.
        most = std::max(most, off->drawCalls());
    }
    // Without this, a race that drew nothing would pass the upper limit.
    EXPECT_GT(most, 0);
    EXPECT_LE(most, 40);
    std::printf("most draw calls in a race frame: %d\n", most);
}

// Software rasterisers get the batches as plain vertices instead of instances: the same
// frame must come out to the pixel, in no more draws (neighbours of one picture go together).
TEST(RaceScene, WithoutInstancingTheSameFrameInNoMoreDraws) {
    setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 1);
    std::string err;
    constexpr int w = 320, h = 180;
    auto off = createOffscreen(w, h, err);
    if (!off) GTEST_SKIP() << "no offscreen GL here: " << err;
    auto e = makeEngine(1, w, h);
    load(*e, "PlayCarComum");
    e->setRenderer(off.get());
    press(*e, Key::W);
    // Renders the scene as it stands, without a step, so pictures taken one after another show the
    // same moment and can be compared exactly. The GUI is left out.
    auto picture = [&] {
        off->render(*e->scene(), nullptr);
        std::vector<std::array<std::uint8_t, 4>> px;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) px.push_back(off->readPixel(x, y));
        return px;
    };
    // Frames along a race: the start, cars about, the dashboard lit, the road bending.
    for (int f = 0; f < 600; ++f) {
        step(*e);
        // Compares at frames 60, 160 and so on to 560, six in all.
        if (f % 100 != 60) continue;
        const auto instanced = picture();
        // Must be read before the next picture, which replaces the count with its own.
        const int draws = off->drawCalls();
        off->glRenderer()->setInstancing(false);
        const auto plain = picture();
        EXPECT_LE(off->drawCalls(), draws);
        EXPECT_GT(off->drawCalls(), 0);
        std::printf("frame %d: %d draws instanced, %d without instancing\n", f, draws, off->drawCalls());
        long differ = 0;
        for (size_t k = 0; k < plain.size(); ++k) differ += plain[k] != instanced[k] ? 1 : 0;
        EXPECT_EQ(differ, 0) << "pixels that differ without instancing at frame " << f << ", of " << plain.size();
        // Instancing goes back on before the race continues, so each later comparison starts from
        // the same mode. The repeated picture shows that switching leaves no trace.
        off->glRenderer()->setInstancing(true);
        EXPECT_EQ(picture(), instanced);  // and back
    }
}

}  // namespace

TEST(MenuScreens, BackgroundsFillEveryShapeFromFourThreeToTwentyOneNineAndUpright) {
    setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 1);
    setenv("LP_NUM_THREADS", "2", 0);
    struct Shape {
        int w, h;
    } shapes[] = {{128, 96}, {240, 108}, {252, 108}, {108, 240}};
    // One renderer serves all four screens of a shape, while each screen gets a fresh engine,
    // destroyed before the renderer is.
    for (const Shape& sh : shapes) {
        std::string err;
        auto off = createOffscreen(sh.w, sh.h, err);
        if (!off) GTEST_SKIP() << "no offscreen GL here: " << err;
        for (const char* name : {"TelaPlay", "TelaOptions", "TelaCreditos", "TelaGameOver"}) {
            auto e = makeEngine(1, sh.w, sh.h);
            load(*e, name);
            steps(*e, 2);
            e->setRenderer(off.get());
            step(*e);
            const Color c = e->scene()->clearColor;
            // The three channel differences are added up: a pixel off by 7 in each (21) still
            // counts as bare screen, one off by 8 in each (24) does not.
            auto bare = [&](Px p) {
                return std::abs(p[0] - c.r * 255) + std::abs(p[1] - c.g * 255) + std::abs(p[2] - c.b * 255) < 24;
            };
            // Beside the picture on a wide screen, below it on a tall one: the picture's own
            // edges carried on, never the bare screen.
            const struct {
                int x, y;
            } points[] = {
                {1, sh.h / 2}, {sh.w - 2, sh.h / 2}, {sh.w / 2, sh.h - 2}, {1, sh.h - 2}, {sh.w - 2, sh.h - 2}};
            // The points lie one pixel in from the left, right and bottom edges; on 128 x 96 they
            // are columns 1, 64 and 126 and rows 48 and 94.
            for (auto [x, y] : points)
                EXPECT_FALSE(bare(off->readPixel(x, y))) << name << " on " << sh.w << "x" << sh.h << " at " << x << ","
                                                         << y << ": " << show(off->readPixel(x, y));
        }
    }
}
