// The pictures made of words (buttons, captions, titled backgrounds, the goal card, the
// controls hints, the credits): each can be drawn on its own, so the web build draws them
// when the game first asks for one, from the GUI font it downloads anyway, instead of
// downloading them. Drawn with that font they come out byte for byte as the generator's files.
#pragma once

#include "Font.hpp"
#include "Raster.hpp"

#include <functional>
#include <string>
#include <vector>

namespace ag {

struct WordPicture {
    std::string name;
    std::function<Image(const Font&)> make;
};

const std::vector<WordPicture>& wordPictures();

}  // namespace ag
