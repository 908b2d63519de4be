// The word pictures a build may draw at load time instead of carrying them (the web build):
// drawn from the game's own font, each must come out as the generator's file, and the
// game's texture loading must take them where the file is missing.
#include "support/TestSupport.hpp"

#include "platform/Assets.hpp"

#include <Words.hpp>
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace ot;
using ot::test::TempFolder;

namespace {

const std::string kData = OT_TEST_DATA_DIR;

struct Listed {
    int w = 0, h = 0;
    std::uint32_t hash = 0;
};

// Each line holds a name, width, height and a hash in hex. std::dec must follow the hash: the
// stream keeps its base, and a width of 10 on the next line would otherwise read as 16. A file
// that can't be opened gives an empty map, and a malformed line ends the reading.
std::map<std::string, Listed> madeList(const std::string& path) {
    std::map<std::string, Listed> out;
    std::ifstream in(path);
    std::string n;
    Listed l;
    while (in >> n >> l.w >> l.h >> std::hex >> l.hash >> std::dec) out[n] = l;
    return out;
}

}  // namespace

TEST(WordPictures, DrawnFromTheGameFontEqualTheGeneratorsFiles) {
    ag::Font font;
    std::string error;
    ASSERT_TRUE(font.load(kData + "/fonts/DejaVuSans-Bold-Latin1.ttf", error)) << error;
    const auto made = madeList(kData + "/assets/textures/made.txt");
    const auto& all = ag::wordPictures();
    // With an empty list the loop below would pass without having checked a single picture.
    ASSERT_GT(all.size(), 100u);
    size_t drawn = 0;
    for (const ag::WordPicture& w : all) {
        const ag::Image img = w.make(font);
        int fw = 0, fh = 0, n = 0;
        unsigned char* px = stbi_load((kData + "/assets/textures/" + w.name + ".png").c_str(), &fw, &fh, &n, 4);
        ASSERT_NE(px, nullptr) << w.name << ".png is missing";
        // The sizes are compared first, so memcmp doesn't read past the pixels of a smaller file.
        // The result is kept because px is freed before the checks that can leave the loop or the
        // test.
        const bool same = fw == img.w && fh == img.h && std::memcmp(px, img.px.data(), img.px.size()) == 0;
        stbi_image_free(px);
        EXPECT_TRUE(same) << w.name << " drawn from the game's font differs from the generator's file";
        const auto listed = made.find(w.name);
        if (w.carried) {
            EXPECT_EQ(listed, made.end()) << w.name << " is carried as a file, yet made.txt lists it";
            continue;
        }
        ++drawn;
        ASSERT_NE(listed, made.end()) << w.name << " is not in made.txt";
        EXPECT_EQ(listed->second.w, img.w) << w.name;
        EXPECT_EQ(listed->second.h, img.h) << w.name;
        EXPECT_EQ(listed->second.hash, ag::pixelHash(img.px)) << w.name;
    }
    // Each drawn picture was found in the list above, so equal counts mean the list holds no stray
    // names.
    EXPECT_EQ(made.size(), drawn) << "made.txt lists pictures the generator does not draw";
}

TEST(WordPictures, AMissingFileIsDrawnAtItsListedSizeOnlyByAMaker) {
    TempFolder dir;
    ASSERT_EQ(::system(("mkdir -p '" + dir / "assets/textures" + "'").c_str()), 0);
    // The temporary stream closes at the end of this statement, so the list is on disk before an
    // Assets reads it.
    std::ofstream(dir / "assets/textures/made.txt") << "drawn 2 1 0\nwrongsize 3 3 0\nhuge 5000 5000 0\nrefused 1 1 0\n";
    int calls = 0;
    const Assets::PictureMaker maker = [&](const std::string& name, std::vector<std::uint8_t>& rgba, int& w,
                                           int& h) {
        ++calls;
        if (name == "refused") return false;
        // The picture is 2 x 1 whatever the name, which fits the listed size of "drawn" but not
        // the 3 x 3 of "wrongsize". The second pixel's alpha of 128 is what makes hasAlpha true
        // below.
        w = 2, h = 1;
        rgba = {10, 20, 30, 255, 40, 50, 60, 128};
        return true;
    };
    {
        Assets plain(dir.path());
        EXPECT_EQ(plain.texture("drawn"), nullptr) << "no maker: a listed picture is missing as any other";
    }
    Assets assets(dir.path());
    assets.setPictureMaker(maker);
    EXPECT_EQ(assets.texture("unlisted"), nullptr);
    EXPECT_EQ(assets.texture("huge"), nullptr) << "a listed size beyond the limit";
    Texture* t = assets.texture("drawn");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->probe());
    EXPECT_EQ(t->width, 2);
    EXPECT_EQ(t->height, 1);
    EXPECT_EQ(calls, 0) << "its size is known before it is drawn";
    ASSERT_TRUE(t->load());
    EXPECT_EQ(t->rgba, (std::vector<std::uint8_t>{10, 20, 30, 255, 40, 50, 60, 128}));
    EXPECT_TRUE(t->hasAlpha);
    struct Case {
        const char* name;
        const char* why;
    };
    // Both names are listed at an accepted size, so texture() hands them out and the failure shows
    // only in load(). For "wrongsize" the maker has filled its buffer by then, and those eight
    // bytes must not stay in the texture.
    for (const Case& c : {Case{"wrongsize", "drawn at another size than listed"}, Case{"refused", "the maker failed"}}) {
        Texture* bad = assets.texture(c.name);
        ASSERT_NE(bad, nullptr) << c.name;
        EXPECT_FALSE(bad->load()) << c.why;
        EXPECT_TRUE(bad->rgba.empty()) << c.name;
    }
}
