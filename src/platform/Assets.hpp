// Named assets: textures, sound clips, animation clips and materials.
// Assets are looked up by name; files live under the data folder's assets/.
#pragma once

#include "Math.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ot {

class Texture {
public:
    std::string name;
    std::string path;  // file on disk; empty for textures made in code
    // Pixels are decoded on first use (headless runs without screenshots never decode).
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    bool hasAlpha = false;
    bool loaded = false;
    unsigned glId = 0;  // owned by the GL backend
    bool load();  // decode from path (or draw it, see make); false on failure
    // Draws the pixels of a picture that has no file (the web build's word pictures); set
    // with its size, which the drawing must match.
    std::function<bool(std::vector<std::uint8_t>& rgba, int& w, int& h)> make;
    bool probe();  // read the header only (size); false when the file is not a PNG or too large
    // Pictures of ours are at most 1024 pixels a side; the limit keeps a tiny file that
    // claims a huge picture from costing much once decoded (16 MB at most).
    static constexpr int kMaxSide = 4096;
    static constexpr long long kMaxPixels = 2048LL * 2048;
    bool probed = false;
    // Height of the capitals of the words drawn in the picture, in its own pixels (0: none).
    float textCap = 0;
    int version = 0;  // raised when the pixels change after a first upload (the GUI font)
    // Unique for the process's life: a renderer that outlives an engine must not take a new
    // texture at a freed one's address for the old picture.
    std::uint64_t serial = nextSerial();
    static std::uint64_t nextSerial();
};

class SoundClip {
public:
    std::string name;
    std::string path;
    int sampleRate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;  // interleaved; decoded on first use
    bool decoded = false;
    double lengthSeconds = 0;  // known from the header once probed
    // The file's sampler loop, in frames: [loopStart, loopEnd) repeats with the period
    // loopStart, so a restart while playing can jump back by whole periods unheard.
    int loopStart = 0, loopEnd = 0;
    bool probed = false;
    bool probe();  // read length; false on failure
    std::string error;  // why probe or decode failed, when known
    bool decode();  // read samples; false on failure
    unsigned alBuffer = 0;  // owned by the audio backend
};

struct AnimationKey {
    float t = 0;
    Vec3 position{0};  // offset added to the node's rest local position
    Vec3 euler{0};  // offset rotation in degrees, after the rest rotation
};

class AnimationClip {
public:
    std::string name;
    float length = 0;
    std::vector<AnimationKey> keys;
    void sample(float t, Vec3& pos, Vec3& euler) const;
};

class Material {
public:
    std::string name;  // asset name for shared materials; empty for a renderer's own
    Color color{1, 1, 1, 1};
    Texture* texture = nullptr;
};

// Owns every asset of the process; assets are shared between scenes.
class Assets {
public:
    explicit Assets(std::string dataDir = {});
    const std::string& dataDir() const { return dataDir_; }
    void setDataDir(std::string dir) { dataDir_ = std::move(dir); }

    // nullptr when no file of that name exists. Names are plain: letters, digits, '_', '-', '.'.
    Texture* texture(const std::string& name);
    SoundClip* sound(const std::string& name);
    AnimationClip* animation(const std::string& name);
    Material* material(const std::string& name);

    AnimationClip& defineAnimation(const std::string& name);
    Material& defineMaterial(const std::string& name);
    Texture& defineTexture(const std::string& name);  // for textures made in code

    static bool validName(const std::string& name);

    // Draws a picture the data lists in textures/made.txt ("name width height hash" lines) but
    // does not carry: asked for when the game first shows it. Without one, such a picture is
    // missing as any other.
    using PictureMaker = std::function<bool(const std::string& name, std::vector<std::uint8_t>& rgba, int& w, int& h)>;
    void setPictureMaker(PictureMaker maker) { maker_ = std::move(maker); }

private:
    std::string dataDir_;
    PictureMaker maker_;
    std::map<std::string, std::pair<int, int>> madeSizes_;
    bool madeRead_ = false;
    std::map<std::string, std::unique_ptr<Texture>> textures_;
    // Capital heights of the pictures with words (textures/words.txt: "name pixels" lines).
    std::map<std::string, float> textCaps_;
    bool textCapsRead_ = false;
    std::map<std::string, std::unique_ptr<SoundClip>> sounds_;
    std::map<std::string, std::unique_ptr<AnimationClip>> animations_;
    std::map<std::string, std::unique_ptr<Material>> materials_;
};

}  // namespace ot
