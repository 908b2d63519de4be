// The pictures made of words (buttons, captions, titled backgrounds, the goal card, the
// controls hints, the credits): each can be drawn on its own, so the web build draws them
// when the game first asks for one, from the GUI font it downloads anyway, instead of
// downloading them (but for the slow ones, `carried`). Drawn with that font they come out
// byte for byte as the generator's files.
#pragma once

#include "Font.hpp"
#include "Raster.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ag {

struct WordPicture {
    std::string name;
    std::function<Image(const Font&)> make;
    bool carried;  // too slow to draw at load time: every build carries its file
};

const std::vector<WordPicture>& wordPictures();

// FNV-1a of a picture's RGBA bytes: made.txt keeps the generator's, so a build that draws the
// pictures can tell it drew the same ones.
inline std::uint32_t pixelHash(const std::vector<std::uint8_t>& px) {
    std::uint32_t h = 2166136261u;
    for (std::uint8_t b : px) h = (h ^ b) * 16777619u;
    return h;
}

}  // namespace ag
