// Fuzzes the asset readers (PNG, WAV and Ogg Vorbis files) through the same calls the game
// makes; the first byte chooses the kind.
#include "platform/Assets.hpp"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/ot-fuzz-XXXXXX";
        return std::string(mkdtemp(tmpl));
    }();
    const int kind = size > 0 ? data[0] % 3 : 0;
    const bool png = kind == 1;
    const std::string path = dir + (png ? "/x.png" : kind == 2 ? "/x.ogg" : "/x.wav");
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size > 1) std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    }
    if (png) {
        ot::Texture t;
        t.path = path;
        volatile bool ok = t.load() && t.width > 0;
        (void)ok;
    } else {
        ot::SoundClip c;
        c.path = path;
        volatile bool ok = c.probe() && c.decode() && !c.samples.empty();
        (void)ok;
    }
    return 0;
}
