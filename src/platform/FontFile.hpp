// The GUI's TrueType font, read from the game's data and checked before the GUI library
// sees it: that library trusts a font's tables and aborts (or reads past the end) on a
// broken one, so a bad file must be caught here and the built-in font used instead.
#pragma once

#include <string>
#include <vector>

namespace ot {

// Reads the file and checks it; false with one reason (naming the file) when the file is
// missing, truncated or not a usable TrueType font.
bool loadFontFile(const std::string& path, std::vector<unsigned char>& data, std::string& error);

// The checks alone: the table directory lies inside the data, the tables a rasteriser
// needs are there and consistent (every glyph's outline inside the glyph table), and the
// font maps the basic Latin letters.
bool checkTrueType(const std::vector<unsigned char>& data, std::string& why);

}  // namespace ot
