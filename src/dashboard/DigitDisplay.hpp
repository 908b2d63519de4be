// Numbers shown on rows of 3D digit nodes: each node's main texture is swapped for the
// picture of its digit. Index 0 of a row is the units node; the text is right-aligned, so
// character i of a text of length n lands on node n - 1 - i. A character that is not a
// digit (the minus sign of a reverse speed) shows digit 0.
//
// Nothing here allocates: numbers are formatted into a caller's char buffer.
#pragma once

#include "platform/Verbs.hpp"

#include <cstddef>
#include <string_view>
#include <vector>

namespace ot {
class Node;
class Texture;
}  // namespace ot

namespace digits {

// Room for any int in decimal with its sign and the terminating zero.
constexpr std::size_t kIntText = 12;

// Plain decimal text of v (no leading zeros, '-' for a negative number) into buf;
// returns the length. buf must hold kIntText characters.
int formatInt(int v, char* buf);

// The digit a character reads as: '0'..'9' give 0..9, anything else 0.
inline int digitOf(char c) { return (c >= '0' && c <= '9') ? c - '0' : 0; }

// The engine's null-safe verbs for a digit's picture and visibility.
using ot::setTexture;
using ot::setVisible;

// Writes text right-aligned onto nodes with textures[digit]. Nodes beyond the row and
// digits without a texture are skipped. Returns the digit of the last character read
// (0 for an empty text).
int writeText(std::string_view text, const std::vector<ot::Node*>& nodes, const std::vector<ot::Texture*>& textures);

// Formats v and writes it as above; returns the last digit read.
int writeNumber(int v, const std::vector<ot::Node*>& nodes, const std::vector<ot::Texture*>& textures);

// The speed a track speed reads as: Velo × 100 × 4.445 in km/h or × 2.76 in mph, in single
// precision, rounded to the nearest whole number with halves to even.
int shownSpeed(float velo, bool kmh);

// Writes a speed's text onto its three digit nodes (units first) and shows 0 in the higher
// slots of a short number (leading zeros). Returns the last digit read.
int writeSpeed(int shown, std::string_view text, const std::vector<ot::Node*>& nodes,
               const std::vector<ot::Texture*>& textures);

}  // namespace digits
