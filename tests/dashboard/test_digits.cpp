/*
 * Checks the digit helpers without an engine: integers formatted into a caller's buffer, and text
 * laid out as digit textures on a row of nodes. The second test keeps one row throughout, so an
 * expected string can depend on earlier writes.
 */
#include "dashboard/DigitDisplay.hpp"

#include "platform/Assets.hpp"
#include "platform/SceneObject.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

TEST(DigitText, PlainDecimalWithoutLeadingZeros) {
    struct {
        int v;
        const char* text;
    } cases[] = {{0, "0"},
                 {7, "7"},
                 {123, "123"},
                 {-13, "-13"},
                 {99999, "99999"},
                 {INT_MAX, "2147483647"},
                 {INT_MIN, "-2147483648"}};
    for (auto c : cases) {
        // INT_MIN takes 11 characters plus the terminator, so kIntText must be at least 12.
        char buf[digits::kIntText];
        const int n = digits::formatInt(c.v, buf);
        EXPECT_EQ(std::string(buf, n), c.text);
        EXPECT_EQ(buf[n], '\0');
    }
}

TEST(DigitText, RightAlignedWithNonDigitsAsZeroAndShortRowsSafe) {
    std::vector<std::unique_ptr<ot::SceneObject>> objs;
    std::vector<ot::Node*> row;
    for (int i = 0; i < 3; ++i) {
        objs.push_back(std::make_unique<ot::SceneObject>("d"));
        objs.back()->renderer = std::make_unique<ot::Renderer>();
        row.push_back(&objs.back()->node);
    }
    std::vector<std::unique_ptr<ot::Texture>> own;
    std::vector<ot::Texture*> tex;
    for (int i = 0; i < 10; ++i) {
        own.push_back(std::make_unique<ot::Texture>());
        own.back()->name = std::to_string(i);
        tex.push_back(own.back().get());
    }
    // Index 0 is the units node, so this reads from 2 down; "_" marks a node without a texture.
    auto shown = [&] {
        std::string s;
        for (int i = 2; i >= 0; --i) {
            ot::Texture* t = row[i]->object()->renderer->material.texture;
            s += t ? t->name : "_";
        }
        return s;
    };
    // The result is the units digit: 7 here, 3 for "-13", 6 for 4096, 0 for empty text.
    EXPECT_EQ(digits::writeText("7", row, tex), 7);
    EXPECT_EQ(shown(), "__7") << "slots left of a short number are not written";
    EXPECT_EQ(digits::writeText("-13", row, tex), 3);
    EXPECT_EQ(shown(), "013");
    EXPECT_EQ(digits::writeNumber(4096, row, tex), 6);  // four digits on three nodes: the first has none
    EXPECT_EQ(shown(), "096");
    EXPECT_EQ(digits::writeText("", row, tex), 0);
    std::vector<ot::Texture*> few(tex.begin(), tex.begin() + 3);
    // few stops at 2, so 9, 5 and 8 have no picture and 096 stays from the 4096 write.
    digits::writeText("958", row, few);  // digits without a picture leave their node alone
    EXPECT_EQ(shown(), "096");
    // Null nodes must be accepted; only a crash can fail these two calls.
    digits::setTexture(static_cast<ot::Node*>(nullptr), tex[1]);
    digits::setVisible(nullptr, false);
}
