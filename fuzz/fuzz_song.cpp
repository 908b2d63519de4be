// Fuzzes the .song reader and synthesiser: any bytes either render within the limits or
// are refused with a reason; a rendered song is never empty.
#include "platform/Song.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static const std::string path = [] {
        char tmpl[] = "/tmp/ot-fuzz-song-XXXXXX";
        return std::string(mkdtemp(tmpl)) + "/x.song";
    }();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    std::vector<std::int16_t> samples;
    int rate = 0, channels = 0;
    std::string error;
    if (ot::renderSong(path, samples, rate, channels, error) && (samples.empty() || rate <= 0)) std::abort();
    volatile double len = ot::songLength(path, error);
    (void)len;
    return 0;
}
