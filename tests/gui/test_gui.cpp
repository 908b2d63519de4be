// GUI controls driven through the engine's input model, as the window and the headless
// driver drive them: clicks, sliders with either end larger, text length limits, the
// changed flag and the records of each pass.
#include "support/TestSupport.hpp"

#include "platform/FontFile.hpp"
#include "platform/GuiFit.hpp"

#include <stb/stb_truetype.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

using namespace ot;
using namespace ot::test;

namespace {

constexpr int W = 1280, H = 720;

// The input and the GUI live for a whole test, so focus, a held slider and the changed flag carry
// from one pass to the next. Each test gets a fresh pair.
class GuiPass : public ::testing::Test {
protected:
    // One pass with the pointer at (x, y) from the top left, held or not, and typed text.
    void pass(float x, float y, bool held, const std::function<void(Gui&)>& controls, const std::string& text = {}) {
        // Tests give y from the top as the GUI's rectangles do, while the input counts it from the
        // bottom: 130 becomes 590.
        in.setPointer({x, H - y});
        in.setPointerButton(held);
        if (!text.empty()) in.addText(text);
        // The order matters: all pointer and text events go in before finishEvents, the controls
        // run between beginPass and endPass, and endFrame closes the input only after they have
        // read it.
        in.finishEvents();
        gui.beginPass(in, 1 / 60.0f);
        controls(gui);
        gui.endPass();
        in.endFrame();
    }
    // Press, hold and release at one point; returns what the control gave on each pass.
    template <class T> std::vector<T> click(float x, float y, const std::function<T(Gui&)>& control) {
        std::vector<T> out;
        // Three passes: hovering, pressed, released. The answers keep that order, so a click shows
        // as true in the third place only.
        for (bool held : {false, true, false}) pass(x, y, held, [&](Gui& g) { out.push_back(control(g)); });
        return out;
    }
    Input in;
    Gui gui;
    Texture pic;
    void SetUp() override {
        gui.setScreenSize(W, H);
        pic.name = "btn_play_en_normal";
        pic.width = 64;
        pic.height = 32;
    }
};

TEST_F(GuiPass, PictureButtonClicksOnReleaseInsideItsRectangle) {
    const Rect r{100, 100, 200, 60};
    auto got = click<bool>(150, 130, [&](Gui& g) { return g.button(r, &pic); });
    EXPECT_EQ(got, (std::vector<bool>{false, false, true}));
    // x = 350 lies past the button's right edge at 300.
    got = click<bool>(350, 130, [&](Gui& g) { return g.button(r, &pic); });  // beside it
    EXPECT_EQ(got, (std::vector<bool>{false, false, false}));
    // A texture used by two buttons: each keeps its own click.
    const Rect r2{400, 100, 200, 60};
    // The picture cannot tell the two buttons apart, so pressing the second must not report a
    // click on the first.
    std::vector<int> which;
    for (bool held : {false, true, false})
        pass(450, 130, held, [&](Gui& g) {
            if (g.button(r, &pic)) which.push_back(1);
            if (g.button(r2, &pic)) which.push_back(2);
        });
    EXPECT_EQ(which, std::vector<int>{2});
    // Three passes ran with two buttons each, yet two records remain: a pass replaces the records
    // of the one before. The value "1" below is therefore the click of the release pass.
    ASSERT_EQ(gui.records().size(), 2u);
    EXPECT_EQ(gui.records()[0].kind, "button");
    EXPECT_EQ(gui.records()[0].picture, "btn_play_en_normal");
    EXPECT_EQ(gui.records()[1].rect, r2);
    EXPECT_EQ(gui.records()[1].value, "1");
}

TEST_F(GuiPass, TheFirstPassAlreadyTakesAClick) {
    // No idle pass before: press and release straight away.
    bool clicked = false;
    // The result is gathered over both passes, so the test does not depend on which of them
    // reports the click.
    pass(150, 130, true, [&](Gui& g) { clicked |= g.button({100, 100, 200, 60}, &pic); });
    pass(150, 130, false, [&](Gui& g) { clicked |= g.button({100, 100, 200, 60}, &pic); });
    EXPECT_TRUE(clicked);
}

TEST_F(GuiPass, SliderEndsGiveTheirValuesEvenWhenTheLeftIsLarger) {
    struct Case {
        float left, right;
    } cases[] = {{0, 1}, {6, 1}, {6, 1.5f}, {3, -3}};
    // The slider spans x from 80 to 560. The press at 82 is 2 pixels inside, which plain
    // proportion would turn into about 0.004 on a range of 0 to 1, but the exact end value is
    // expected.
    const Rect r{80, 420, 480, 40};
    for (const Case& c : cases) {
        // Starting halfway, at 3.5 for 6..1, makes the press at the left end a real change, so the
        // changed flag has something to report.
        float v = (c.left + c.right) / 2;
        bool changedAtLeft = false;
        // Press at the left end, drag to the right end.
        pass(82, 440, false, [&](Gui& g) { v = g.horizontalSlider(r, v, c.left, c.right); });
        pass(82, 440, true, [&](Gui& g) {
            v = g.horizontalSlider(r, v, c.left, c.right);
            // The flag is read inside the pass, straight after the control it concerns.
            changedAtLeft = g.changed();
        });
        EXPECT_FLOAT_EQ(v, c.left) << c.left << ".." << c.right;
        EXPECT_TRUE(changedAtLeft);
        // x = 700 is 140 pixels beyond the slider; since the pointer is still held, the drag goes
        // on outside the rectangle and stops at the end value.
        pass(700, 440, true, [&](Gui& g) { v = g.horizontalSlider(r, v, c.left, c.right); });  // past the end
        EXPECT_FLOAT_EQ(v, c.right) << c.left << ".." << c.right;
        // The release has to come before the untouched pass, or the slider would still be
        // following the pointer.
        pass(700, 440, false, [&](Gui& g) { v = g.horizontalSlider(r, v, c.left, c.right); });
        // Untouched, it gives back what it shows, and nothing changed.
        bool changed = true;
        pass(10, 10, false, [&](Gui& g) {
            v = g.horizontalSlider(r, v, c.left, c.right);
            changed = g.changed();
        });
        EXPECT_FLOAT_EQ(v, c.right);
        EXPECT_FALSE(changed);
    }
}

TEST_F(GuiPass, TextFieldStopsAtItsMaximumLengthAndSetsTheChangedFlag) {
    const Rect r{10, 10, 200, 20};
    std::string s = "Modify me.";
    bool changed = false;
    auto field = [&](Gui& g) {
        // The text goes in and comes back on every pass; the caller owns it, and the field returns
        // the edited copy.
        s = g.textField(r, s, 25);
        changed = g.changed();
    };
    pass(20, 20, false, field);
    EXPECT_EQ(s, "Modify me.");
    EXPECT_FALSE(changed);
    pass(200, 20, true, field);  // focus, the cursor after the text
    pass(200, 20, false, field);
    EXPECT_FALSE(changed);
    // The pointer has moved but nothing was pressed, so the field keeps its focus and the cursor
    // stays at the end.
    pass(20, 20, false, field, "!");
    EXPECT_EQ(s, "Modify me.!");
    EXPECT_TRUE(changed);
    // A pass without typing clears the flag again, though the text still differs from the one at
    // the start.
    pass(20, 20, false, field);
    EXPECT_FALSE(changed);
    // The text already has 11 characters, so 14 of the 26 letters fit, a to n. The rest is dropped
    // and the part that fits is kept.
    pass(20, 20, false, field, "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(s, "Modify me.!abcdefghijklmn");
    EXPECT_EQ(s.size(), 25u);
    EXPECT_EQ(gui.records().back().kind, "textfield");
    EXPECT_EQ(gui.records().back().value, s);
}

TEST_F(GuiPass, TextFieldCountsCharactersNotBytes) {
    std::string s;
    auto field = [&](Gui& g) { s = g.textField({10, 10, 200, 20}, s, 4); };
    pass(200, 20, true, field);
    pass(200, 20, false, field);
    // The four characters that fit take 7 bytes in UTF-8. A limit counted in bytes would stop
    // after the first two letters, and might cut a letter in half elsewhere.
    pass(200, 20, false, field, "ÇÃOÉSX");
    EXPECT_EQ(s, "ÇÃOÉ");
}

// A screen of a button, a text field and a button, moved through by keys or a pad.
class FieldScreen : public GuiPass {
protected:
    std::string name = "Player";
    int pressedA = 0, pressedB = 0;
    GuiNav nav;
    void screen(Gui& g) {
        g.navigate(nav, 0);
        pressedA += g.textButton({10, 10, 200, 40}, "A");
        g.editText({10, 60, 200, 40}, name, 16);
        pressedB += g.textButton({10, 110, 200, 40}, "B");
    }
    // One pass with the moves (and a key held, and text typed), then one without.
    void move(GuiNav n, Key k = Key::Count, const std::string& text = {}) {
        nav = n;
        if (k != Key::Count) in.setKey(k, true);
        pass(600, 600, false, [&](Gui& g) { screen(g); }, text);
        if (k != Key::Count) in.setKey(k, false);
        nav = GuiNav{};
        nav.pad = n.pad;
        pass(600, 600, false, [&](Gui& g) { screen(g); });
    }
    std::string shown() const {
        for (const GuiRecord& r : gui.records())
            if (r.kind == "textfield") return r.value;
        return "(no field)";
    }
    static GuiNav next(bool pad = false) {
        GuiNav n;
        n.pad = pad;
        n.next = true;
        return n;
    }
};

TEST_F(FieldScreen, KeysReachATextFieldTypeIntoItAndLeaveIt) {
    move({});
    move(next());
    EXPECT_EQ(gui.focus(), 0);
    EXPECT_FALSE(gui.typing());
    move(next(), Key::Tab);
    ASSERT_EQ(gui.focus(), 1);
    EXPECT_TRUE(gui.typing()) << "the field the keys reach takes them at once";
    move({}, Key::Count, "Pa");
    EXPECT_EQ(name, "Pa") << "what it held is selected: typing replaces it";
    move({}, Key::P, "t");  // P is also bound to Escape, which the field must not see
    EXPECT_EQ(name, "Pat");
    EXPECT_TRUE(gui.typing());
    move({}, Key::Escape);
    EXPECT_EQ(name, "Player") << "Escape puts back what the field held when it was reached";
    EXPECT_FALSE(gui.typing());
    EXPECT_EQ(gui.focus(), 1) << "Escape leaves the field, the focus stays";

    GuiNav enter;
    enter.activate = true;
    move(enter, Key::Return);
    EXPECT_TRUE(gui.typing()) << "Enter on the focused field types into it again";
    move({}, Key::Count, "Bea");
    move(enter, Key::Return);
    EXPECT_FALSE(gui.typing());
    EXPECT_EQ(name, "Bea") << "Enter keeps what was typed";
    move(enter, Key::Return);
    move({}, Key::Count, "Cy");
    move(next(), Key::Tab);
    EXPECT_FALSE(gui.typing());
    EXPECT_EQ(gui.focus(), 2);
    EXPECT_EQ(name, "Cy") << "a focus move keeps what was typed";
    EXPECT_EQ(pressedA + pressedB, 0);

    // Clicked into while the keys' focus is on a button: Enter is the field's, not the button's.
    for (bool held : {true, false}) pass(100, 80, held, [&](Gui& g) { screen(g); });
    EXPECT_TRUE(gui.typing());
    move({}, Key::Count, "!");
    move(enter, Key::Return);
    EXPECT_FALSE(gui.typing());
    EXPECT_EQ(name, "Cy!");
    EXPECT_EQ(pressedB, 0);
}

TEST_F(FieldScreen, APadEditsATextFieldInPlaceLetterByLetter) {
    name = "Ab";
    GuiNav pad;
    pad.pad = true;
    auto with = [&](bool GuiNav::*what) {
        GuiNav n = pad;
        n.*what = true;
        return n;
    };
    move(pad);
    move(next(true));
    move(next(true));
    ASSERT_EQ(gui.focus(), 1);
    EXPECT_FALSE(gui.typing()) << "a pad passes over the field unless it activates it";
    move(with(&GuiNav::activate));
    ASSERT_TRUE(gui.typing());
    move(with(&GuiNav::up));
    EXPECT_EQ(shown(), "Bb");
    GuiNav downAndNext = with(&GuiNav::down);
    downAndNext.next = true;  // a d-pad press is also a focus move: the field holds it
    move(with(&GuiNav::inc));
    move(downAndNext);
    EXPECT_EQ(shown(), "BA") << "a small letter turns from its capital";
    EXPECT_EQ(gui.focus(), 1);
    move(with(&GuiNav::inc));
    move(with(&GuiNav::up));
    EXPECT_EQ(shown(), "BAA") << "the slot after the text";
    move(with(&GuiNav::dec));
    move(with(&GuiNav::down));
    EXPECT_EQ(shown(), "B A") << "the space comes before A";
    EXPECT_EQ(name, "Ab") << "nothing is kept before A confirms";
    move(with(&GuiNav::activate));
    EXPECT_FALSE(gui.typing());
    EXPECT_EQ(name, "B A");
    EXPECT_EQ(pressedA + pressedB, 0);

    // B gives an edit up.
    move(with(&GuiNav::activate));
    move(with(&GuiNav::up));
    EXPECT_EQ(shown(), "C A");
    move(with(&GuiNav::back));
    EXPECT_FALSE(gui.typing());
    EXPECT_EQ(name, "B A");

    // A held direction turns steadily after a pause, and the cursor stops at the field's length.
    name.clear();
    move(with(&GuiNav::activate));
    nav = with(&GuiNav::up);
    for (int i = 0; i < 60; ++i) pass(600, 600, false, [&](Gui& g) { screen(g); });  // one second
    const size_t turned = Gui::kPadLetters.find(shown().at(0));
    EXPECT_GE(turned, 5u);
    EXPECT_LE(turned, 8u);
    nav = pad;
    for (int i = 0; i < 20; ++i) {
        move(with(&GuiNav::up));
        move(with(&GuiNav::inc));
    }
    EXPECT_EQ(shown().size(), 16u);
    move(with(&GuiNav::activate));
    EXPECT_EQ(name.size(), 16u);
}

// A phone's keyboard: wanted when a finger takes the field (the window then starts the
// system's text input), not when a mouse click or the keys do.
TEST_F(FieldScreen, AFingerOnTheFieldWantsTheScreensKeyboardAMouseDoesNot) {
    auto touchPass = [&](TouchPhase ph) {
        in.touchEvent(0, ph, {100, H - 80.0f});
        in.finishEvents();
        gui.beginPass(in, 1 / 60.0f);
        screen(gui);
        gui.endPass();
        in.endFrame();
    };
    move({});
    touchPass(TouchPhase::Began);
    touchPass(TouchPhase::Ended);
    touchPass(TouchPhase::Ended);
    EXPECT_TRUE(gui.typing());
    EXPECT_TRUE(gui.wantsScreenKeyboard());
    move({}, Key::Return);  // Enter leaves it: the keyboard goes
    EXPECT_FALSE(gui.typing());
    EXPECT_FALSE(gui.wantsScreenKeyboard());
    for (bool held : {false, true, false}) pass(100, 80, held, [&](Gui& g) { screen(g); });
    EXPECT_TRUE(gui.typing());
    EXPECT_FALSE(gui.wantsScreenKeyboard()) << "a mouse click: the desktop's keyboard types";
}

// A browser's own text box types into the field: its text follows, Escape's way puts back
// what the field held, Enter's keeps it, and a field no longer drawn ends the edit.
TEST_F(FieldScreen, TextTypedFromOutsideGoesIntoTheField) {
    move({});
    const Vec2 onField{100, H - 80.0f}, beside{600, H - 80.0f};
    EXPECT_EQ(gui.fieldAt(beside), nullptr);
    ASSERT_NE(gui.fieldAt(onField), nullptr);
    EXPECT_EQ(gui.fieldAt(onField)->text, "Player");
    EXPECT_EQ(gui.fieldAt(onField)->maxLength, 16);
    EXPECT_FALSE(gui.beginOutsideEdit(beside));
    for (bool keep : {false, true}) {
        ASSERT_TRUE(gui.beginOutsideEdit(onField));
        gui.outsideText("Ana Lu");
        move({}, Key::Count, "xyz");  // the GUI's own typing does not reach it meanwhile
        EXPECT_EQ(name, "Ana Lu");
        EXPECT_TRUE(gui.typing()) << "Escape and B are the field's";
        gui.outsideText("Ana Luisa Fernandes Lima");
        move({});
        EXPECT_EQ(name, "Ana Luisa Fernan") << "no longer than the field takes";
        gui.endOutsideEdit(keep);
        move({});
        EXPECT_FALSE(gui.editedFromOutside());
        EXPECT_FALSE(gui.typing());
        EXPECT_EQ(name, keep ? "Ana Luisa Fernan" : "Player");
        name = "Player";
        move({});
    }
    ASSERT_TRUE(gui.beginOutsideEdit(onField));
    pass(600, 600, false, [](Gui&) {});  // the screen without the field
    EXPECT_FALSE(gui.editedFromOutside());
    EXPECT_EQ(gui.fieldAt(onField), nullptr);
}

TEST_F(GuiPass, ToggleFlipsOnClickAndLabelsAreRecorded) {
    bool on = false;
    bool changed = false;
    const Rect r{600, 349, 120, 30};
    for (bool held : {false, true, false})
        pass(610, 360, held, [&](Gui& g) {
            g.label({0, 0, 100, 50}, &pic);
            // The state is fed back on each pass, so it must flip exactly once over the three: a
            // second flip would bring it back to false.
            on = g.toggle(r, on, " Auto Curves");
            changed = g.changed();
        });
    EXPECT_TRUE(on);
    EXPECT_TRUE(changed);
    ASSERT_EQ(gui.records().size(), 2u);
    EXPECT_EQ(gui.records()[0].kind, "label");
    EXPECT_EQ(gui.records()[1].kind, "toggle");
    // A toggle has no texture here; its caption is recorded in the picture field, with the leading
    // space kept. The value is the state after the click.
    EXPECT_EQ(gui.records()[1].picture, " Auto Curves");
    EXPECT_EQ(gui.records()[1].value, "true");
    EXPECT_EQ(gui.screenWidth(), W);
    EXPECT_EQ(gui.screenHeight(), H);
}

// A tick box's words as drawn: on one line where the toggle is as wide as they are, on two
// inside it where it is narrower, never past it.
TEST_F(GuiPass, ATickBoxsWordsWrapInsideItsBoxWhereTheyAreLongerThanItsRoom) {
    const char* words = " Curvas Automáticas";
    const float box = gui.tickBoxSize(60), full = box + 2 * gui.scale() + gui.textWidth(words);
    float lineH = 0;
    for (float w : {full, full * 0.7f}) {
        const Rect r{100, 100, w, 60};
        pass(0, 0, false, [&](Gui& g) { g.toggle(r, false, words); });
        ASSERT_EQ(gui.records().size(), 1u);
        const Rect d = gui.records()[0].words;
        EXPECT_TRUE(d.x >= r.x && d.y >= r.y && d.x + d.w <= r.x + r.w + 0.01f && d.y + d.h <= r.y + r.h)
            << "width " << w << ": words at " << d.x << "," << d.y << " " << d.w << "x" << d.h;
        if (lineH == 0) lineH = d.h;
        else EXPECT_FLOAT_EQ(d.h, 2 * lineH) << "two lines";
    }
}

TEST_F(GuiPass, EmptyRectanglesAndControlsOutsideAPassAreHarmless) {
    EXPECT_FALSE(gui.button({0, 0, 100, 40}, &pic));  // no pass running
    pass(0, 0, true, [&](Gui& g) {
        EXPECT_FALSE(g.button({10, 10, 0, 0}, &pic));
        // Even with no area to draw or drag in, the slider brings the value into its range: 9
        // becomes 1.
        EXPECT_FLOAT_EQ(g.horizontalSlider({10, 10, -5, 0}, 9, 0, 1), 1);
        g.label({0, 0, 10, 10}, nullptr);
    });
}

TEST(GuiEngines, TwoEnginesKeepTheirOwnGui) {
    auto a = makeEngine(1, 800, 600);
    auto b = makeEngine(1, 640, 480);
    for (int i = 0; i < 2; ++i) {
        // The two engines take turns within each round, so state shared between them would show up
        // as a wrong record count or as the other's screen width.
        for (Engine* e : {a.get(), b.get()}) {
            e->input.finishEvents();
            e->gui.beginPass(e->input, 1 / 60.0f);
            e->gui.button({10, 10, 50, 50}, nullptr);
            e->gui.endPass();
            e->input.endFrame();
        }
    }
    EXPECT_EQ(a->gui.records().size(), 1u);
    EXPECT_EQ(b->gui.screenWidth(), 640);
}

// The GUI's font comes from the game's data, never from a system path.
constexpr const char* kDataFont = OT_TEST_DATA_DIR "/fonts/DejaVuSans-Bold-Latin1.ttf";

std::vector<unsigned char> fileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector and no error, so callers check the size.
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
}

TEST(GuiFont, TheDataFontHoldsEveryLatin1GlyphOfBothLanguagesAndIsSmall) {
    std::vector<unsigned char> ttf;
    std::string error;
    ASSERT_TRUE(loadFontFile(kDataFont, ttf, error)) << error;
    EXPECT_LT(ttf.size(), 80u * 1024) << "the subset should hold Latin-1 only";
    stbtt_fontinfo info;
    ASSERT_TRUE(stbtt_InitFont(&info, ttf.data(), 0));
    // Starts after the space, and the range skipped below ends with the no-break space U+00A0:
    // neither has a shape to look for. Glyph index 0 means that the font lacks the character.
    for (int cp = 0x21; cp <= 0xFF; ++cp) {
        if (cp >= 0x7F && cp <= 0xA0) continue;  // control characters
        EXPECT_NE(stbtt_FindGlyphIndex(&info, cp), 0) << "U+" << std::hex << cp;
    }
    auto engine = std::make_unique<Engine>(OT_TEST_DATA_DIR);
    // An empty message means the engine took the font from the data folder without falling back.
    EXPECT_EQ(engine->gui.fontMessage(), "");
}

TEST(GuiFont, ABrokenFontFileGivesOneMessageAndTheBuiltInFont) {
    const std::vector<unsigned char> good = fileBytes(kDataFont);
    ASSERT_GT(good.size(), 1000u);
    // Numbers in a TrueType file are big-endian, whatever the machine, so they are put together
    // byte by byte.
    const auto be32 = [&](size_t at) {
        return (size_t(good[at]) << 24) | (size_t(good[at + 1]) << 16) | (size_t(good[at + 2]) << 8) | good[at + 3];
    };
    const auto be16 = [&](size_t at) { return (size_t(good[at]) << 8) | good[at + 1]; };
    // Finds a table in the font's directory: the table count is at byte 4 and 16-byte entries
    // start at byte 12, each with tag, checksum, offset and length. Returns the offset from the
    // start of the file and hands back the length.
    const auto table = [&](const char* tag, size_t& length) -> size_t {
        for (size_t i = 0, n = be16(4); i < n; ++i)
            if (std::memcmp(&good[12 + i * 16], tag, 4) == 0) {
                length = be32(12 + i * 16 + 12);
                return be32(12 + i * 16 + 8);
            }
        ADD_FAILURE() << "no " << tag << " table";
        return 0;
    };
    size_t locaLength, glyfLength, hheaLength, headLength;
    const size_t loca = table("loca", locaLength), glyf = table("glyf", glyfLength);
    const size_t hhea = table("hhea", hheaLength), head = table("head", headLength);
    // Every glyph offset in the index pointing far past the glyph table.
    std::vector<unsigned char> badLoca = good;
    // Filling with a single byte value works for both index formats, 2 or 4 bytes an entry; a
    // 4-byte entry then reads 0x7f7f7f7f, about 2.1 billion.
    for (size_t k = 0; k < locaLength; ++k) badLoca[loca + k] = 0x7f;
    // An ascent and descent that would blow the glyphs up past any atlas.
    std::vector<unsigned char> flat = good;
    // Bytes 4 to 7 hold the ascent and the descent. With both zero the font's height is zero, and
    // scaling it to a pixel height would divide by that.
    flat[hhea + 4] = flat[hhea + 5] = flat[hhea + 6] = flat[hhea + 7] = 0;
    // The letter A's box shrunk to a line, its outline outside it.
    std::vector<unsigned char> thinA = good;
    stbtt_fontinfo info;
    ASSERT_TRUE(stbtt_InitFont(&info, good.data(), 0));
    const size_t a = static_cast<size_t>(stbtt_FindGlyphIndex(&info, 'A'));
    // The field at byte 50 of "head" tells the index format: nonzero means 4-byte offsets, zero
    // means 2-byte values that hold half the offset. In the glyph found there, xMin is at byte 2
    // and xMax at byte 6.
    const size_t aAt = glyf + (be16(head + 50) ? be32(loca + 4 * a) : 2 * be16(loca + 2 * a));
    thinA[aAt + 6] = thinA[aAt + 2];  // xMax = xMin
    thinA[aAt + 7] = thinA[aAt + 3];
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"empty", {}},
        {"cut in half", std::vector<unsigned char>(good.begin(), good.begin() + good.size() / 2)},
        {"a text file", std::vector<unsigned char>(400, 'x')},
        {"a bad glyph index", badLoca},
        {"no ascent", flat},
        {"an outline outside its box", thinA},
    };
    const ot::test::TempFolder dir;
    for (const auto& c : cases) {
        const std::string path = dir / "broken-font.ttf";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the GUI opens the file. Each case overwrites the one before it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        Gui gui(path);
        EXPECT_NE(gui.fontMessage().find(path), std::string::npos) << c.name << ": " << gui.fontMessage();
        EXPECT_NE(gui.fontMessage().find("built-in font"), std::string::npos) << c.name;
        ASSERT_NE(gui.fontTexture(), nullptr);
        EXPECT_GT(gui.fontTexture()->width, 0) << c.name;
        Input in;
        in.finishEvents();
        gui.beginPass(in, 1 / 60.0f);
        // A whole pass with accented capitals must still work on the fallback font, since loading
        // alone would not show trouble in laying out or drawing text.
        gui.toggle({10, 10, 200, 40}, true, "OPÇÕES");
        gui.endPass();
        EXPECT_EQ(gui.records().size(), 1u) << c.name;
    }
    // A file that is absent has its own message, distinct from one that opens but cannot be used.
    Gui missing("/nonexistent/font.ttf");
    EXPECT_NE(missing.fontMessage().find("cannot open"), std::string::npos);
}

}  // namespace

// [SECTION] Density

TEST(GuiDensity, WordsAndTickBoxesKeepTheirMillimetresAndNeverShrinkBelowTheir96DpiSize) {
    Engine engine(OT_TEST_DATA_DIR);
    Gui& g = engine.gui;
    Input in;
    auto capsOfAToggle = [&] {
        in.finishEvents();
        g.beginPass(in, 1 / 60.0f);
        g.toggle(Rect{10, 10, 400, 120}, false, " Auto Curves");
        g.endPass();
        return g.records().at(0).textPx;
    };
    g.setDpi(96);
    const float at96 = capsOfAToggle(), box96 = g.tickBoxSize(1000);
    ASSERT_GT(at96, 8.0f);
    struct Case {
        float dpi;
        float dpiUsed;  // what a bad value means
        bool grows;
    } cases[] = {{60, 60, false}, {96, 96, false}, {132, 132, true},          {405, 405, true},
                 {0, 96, false},  {-3, 96, false}, {std::nanf(""), 96, false}};
    for (const Case& c : cases) {
        g.setDpi(c.dpi);
        EXPECT_FLOAT_EQ(g.dpi(), c.dpiUsed) << c.dpi;
        const float caps = capsOfAToggle();
        const float mm = caps / g.dpi() * 25.4f;
        if (c.grows) {
            EXPECT_GT(caps, at96) << c.dpi;
            EXPECT_GE(mm, 2.5f - 0.01f) << c.dpi << " dpi";  // the reading size
            EXPECT_LE(mm, 2.8f) << c.dpi << " dpi";  // within a pixel of the font sizes
            EXPECT_GT(g.tickBoxSize(1000), box96) << c.dpi;
        } else {
            EXPECT_FLOAT_EQ(caps, at96) << c.dpi;
            EXPECT_FLOAT_EQ(g.tickBoxSize(1000), box96) << c.dpi;
        }
    }
}

TEST(GuiFit, ShortControlsGrowAroundTheirCentreOffTheirNeighboursAndLargeOnesStay) {
    Gui g;
    g.setScreenSize(1000, 600);
    g.setDpi(254);  // 10 pixels a millimetre: a finger's 9 mm is 90 pixels
    const float finger = kFingerMm * 10;
    FitItem items[] = {
        {FitItem::Slider, {100, 100, 300, 40}},  // too low: grows to a finger, centred at 120
        {FitItem::Slider, {100, 150, 300, 40}},  // grows too, then the two part
        {FitItem::Button, {600, 100, 200, 90}},  // large enough: stays
        {FitItem::Slider, {100, 560, 300, 40}},  // at the bottom edge: grows upward, kept on screen
        {FitItem::Obstacle, {600, 300, 200, 100}},
        {FitItem::Slider, {650, 380, 100, 80}},  // over the obstacle: moves off it
    };
    fitToDensity(g, items, std::size(items));
    const auto overlap = [](const Rect& a, const Rect& b) {
        return std::min(a.x + a.w, b.x + b.w) > std::max(a.x, b.x) &&
               std::min(a.y + a.h, b.y + b.h) > std::max(a.y, b.y);
    };
    EXPECT_FLOAT_EQ(items[0].rect.h, finger);
    EXPECT_FLOAT_EQ(items[0].rect.w, 300);
    EXPECT_FLOAT_EQ(items[0].rect.x, 100);
    EXPECT_FALSE(overlap(items[0].rect, items[1].rect));
    // The pair parted evenly about where the two centres were.
    EXPECT_NEAR((items[0].rect.y + items[1].rect.y + finger) / 2, (120 + 170) / 2.0f, 0.1f);
    EXPECT_EQ(items[2].rect, (Rect{600, 100, 200, 90}));
    EXPECT_FALSE(items[2].grown);
    EXPECT_NEAR(items[3].rect.y + items[3].rect.h, 600, 0.01f);
    EXPECT_FLOAT_EQ(items[3].rect.h, finger);
    EXPECT_FALSE(overlap(items[5].rect, items[4].rect));
    EXPECT_EQ(items[4].rect, (Rect{600, 300, 200, 100}));
}
