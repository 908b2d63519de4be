#include "Assets.hpp"

#include "Song.hpp"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_image.h>
#include <stb/stb_vorbis.h>

namespace ot {

namespace {

bool fileExists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool endsWith(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Minimal RIFF/WAVE reader: 8- or 16-bit PCM, mono or stereo.
bool readWav(const std::string& path, bool wantSamples, SoundClip& clip) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::vector<char> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto u32 = [&](size_t o) -> std::uint32_t {
        return o + 4 <= data.size() ? static_cast<std::uint32_t>(static_cast<unsigned char>(data[o])) |
                                          static_cast<std::uint32_t>(static_cast<unsigned char>(data[o + 1])) << 8 |
                                          static_cast<std::uint32_t>(static_cast<unsigned char>(data[o + 2])) << 16 |
                                          static_cast<std::uint32_t>(static_cast<unsigned char>(data[o + 3])) << 24
                                    : 0;
    };
    auto u16 = [&](size_t o) -> std::uint16_t {
        return o + 2 <= data.size() ? static_cast<std::uint16_t>(static_cast<unsigned char>(data[o]) |
                                                                 static_cast<unsigned char>(data[o + 1]) << 8)
                                    : 0;
    };
    if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) != 0 || std::memcmp(data.data() + 8, "WAVE", 4) != 0)
        return false;
    int channels = 0, rate = 0, bits = 0;
    size_t pos = 12;
    while (pos + 8 <= data.size()) {
        const std::uint32_t size = u32(pos + 4);
        const size_t body = pos + 8;
        if (body + size > data.size()) return false;
        if (std::memcmp(data.data() + pos, "fmt ", 4) == 0) {
            if (size < 16 || u16(body) != 1) return false;  // PCM only
            channels = u16(body + 2);
            rate = static_cast<int>(u32(body + 4));
            bits = u16(body + 14);
        } else if (std::memcmp(data.data() + pos, "data", 4) == 0) {
            if (channels < 1 || channels > 2 || rate <= 0 || (bits != 8 && bits != 16)) return false;
            const size_t frames = size / static_cast<size_t>(channels * bits / 8);
            clip.sampleRate = rate;
            clip.channels = channels;
            clip.lengthSeconds = static_cast<double>(frames) / rate;
            clip.probed = true;
            if (wantSamples) {
                const size_t n = frames * static_cast<size_t>(channels);
                clip.samples.resize(n);
                for (size_t i = 0; i < n; ++i)
                    clip.samples[i] = bits == 16 ? static_cast<std::int16_t>(u16(body + 2 * i))
                                                 : static_cast<std::int16_t>((static_cast<unsigned char>(data[body + i]) - 128) << 8);
                clip.decoded = true;
            }
            return true;
        }
        pos = body + size + (size & 1);
    }
    return false;
}

}  // namespace

bool Texture::load() {
    if (loaded) return true;
    if (path.empty()) return false;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!px) return false;
    width = w;
    height = h;
    rgba.assign(px, px + static_cast<size_t>(w) * h * 4);
    stbi_image_free(px);
    hasAlpha = false;
    for (size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] != 255) {
            hasAlpha = true;
            break;
        }
    loaded = true;
    return true;
}

bool Texture::probe() {
    if (probed || loaded) return true;
    if (path.empty()) return false;
    int w = 0, h = 0, n = 0;
    if (!stbi_info(path.c_str(), &w, &h, &n) || w <= 0 || h <= 0) return false;
    width = w;
    height = h;
    probed = true;
    return true;
}

bool SoundClip::probe() {
    if (probed) return true;
    if (endsWith(path, ".wav")) return readWav(path, false, *this);
    if (endsWith(path, ".song")) {
        const double len = songLength(path);
        if (len < 0) return false;
        lengthSeconds = len;
        probed = true;
        return true;
    }
    if (endsWith(path, ".ogg")) {
        int err = 0;
        stb_vorbis* v = stb_vorbis_open_filename(path.c_str(), &err, nullptr);
        if (!v) return false;
        const stb_vorbis_info info = stb_vorbis_get_info(v);
        sampleRate = static_cast<int>(info.sample_rate);
        channels = info.channels;
        lengthSeconds = stb_vorbis_stream_length_in_seconds(v);
        stb_vorbis_close(v);
        probed = true;
        return true;
    }
    return false;
}

bool SoundClip::decode() {
    if (decoded) return true;
    if (endsWith(path, ".wav")) return readWav(path, true, *this);
    if (endsWith(path, ".song")) {
        std::string err;
        if (!renderSong(path, samples, sampleRate, channels, err)) return false;
        lengthSeconds = channels > 0 && sampleRate > 0
                            ? static_cast<double>(samples.size()) / channels / sampleRate
                            : 0;
        probed = decoded = true;
        return true;
    }
    if (endsWith(path, ".ogg")) {
        int ch = 0, rate = 0;
        short* out = nullptr;
        const int frames = stb_vorbis_decode_filename(path.c_str(), &ch, &rate, &out);
        if (frames < 0 || !out) return false;
        samples.assign(out, out + static_cast<size_t>(frames) * ch);
        std::free(out);
        channels = ch;
        sampleRate = rate;
        lengthSeconds = static_cast<double>(frames) / rate;
        probed = decoded = true;
        return true;
    }
    return false;
}

Assets::Assets(std::string dataDir) : dataDir_(std::move(dataDir)) {}

bool Assets::validName(const std::string& name) {
    if (name.empty() || name.size() > 128) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-'))
            return false;
    return true;
}

Texture* Assets::texture(const std::string& name) {
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second.get();
    if (!validName(name)) return nullptr;
    const std::string p = dataDir_ + "/assets/textures/" + name + ".png";
    if (!fileExists(p)) return nullptr;
    auto t = std::make_unique<Texture>();
    t->name = name;
    t->path = p;
    if (!textCapsRead_) {
        // Written by the generator; a missing or odd line only loses a measurement.
        textCapsRead_ = true;
        std::ifstream in(dataDir_ + "/assets/textures/words.txt");
        std::string n;
        float cap = 0;
        while (in >> n >> cap)
            if (cap > 0) textCaps_[n] = cap;
    }
    if (auto c = textCaps_.find(name); c != textCaps_.end()) t->textCap = c->second;
    Texture* raw = t.get();
    textures_[name] = std::move(t);
    return raw;
}

Texture& Assets::defineTexture(const std::string& name) {
    auto& slot = textures_[name];
    if (!slot) {
        slot = std::make_unique<Texture>();
        slot->name = name;
    }
    return *slot;
}

SoundClip* Assets::sound(const std::string& name) {
    auto it = sounds_.find(name);
    if (it != sounds_.end()) return it->second.get();
    if (!validName(name)) return nullptr;
    for (const char* ext : {".wav", ".ogg", ".song"}) {
        const std::string p = dataDir_ + "/assets/sounds/" + name + ext;
        if (!fileExists(p)) continue;
        auto s = std::make_unique<SoundClip>();
        s->name = name;
        s->path = p;
        SoundClip* raw = s.get();
        sounds_[name] = std::move(s);
        return raw;
    }
    return nullptr;
}

AnimationClip* Assets::animation(const std::string& name) {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second.get();
}

AnimationClip& Assets::defineAnimation(const std::string& name) {
    auto& slot = animations_[name];
    if (!slot) {
        slot = std::make_unique<AnimationClip>();
        slot->name = name;
    }
    return *slot;
}

Material* Assets::material(const std::string& name) {
    auto it = materials_.find(name);
    return it == materials_.end() ? nullptr : it->second.get();
}

Material& Assets::defineMaterial(const std::string& name) {
    auto& slot = materials_[name];
    if (!slot) {
        slot = std::make_unique<Material>();
        slot->name = name;
    }
    return *slot;
}

}  // namespace ot
