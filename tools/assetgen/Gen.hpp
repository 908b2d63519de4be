// Shared pieces of the asset generator.
#pragma once

#include "Font.hpp"
#include "Raster.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ag {

struct Texture {
    std::string name;
    Image image;
};

struct Sound {
    std::string name;
    int rate = 22050;
    std::vector<float> samples;  // mono, -1..1
    // Samples [loopStart, loopEnd) repeat with the period loopStart: a restart while playing
    // may jump back by whole periods there and nothing is heard (0, 0: no such part).
    int loopStart = 0, loopEnd = 0;
};

struct SongFile {
    std::string name;
    std::string text;  // the .song note data
};

// Deterministic generator for every random choice of the artwork and music.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : s_(seed * 2654435761u + 0x9e3779b9u) {}
    std::uint32_t next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    float uniform() { return (next() & 0xffffff) / 16777216.0f; }  // [0, 1)
    float range(float a, float b) { return a + (b - a) * uniform(); }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint32_t s_;
};

void makeTextures(const Font& font, std::vector<Texture>& out);
// The race's scenery: the roadside sheet and the backdrop's layers (Scenery.cpp).
void makeSceneryTextures(const Font& font, std::vector<Texture>& out);
void makeSounds(std::vector<Sound>& out);
void makeSongs(std::vector<SongFile>& out);

}  // namespace ag
