// assetgen: writes every texture, sound and song of the game.
//   assetgen OUT_DIR                  writes OUT_DIR/textures/*.png and OUT_DIR/sounds/*
//   assetgen --contact-sheet OUT.png [--thumb PIXELS]
//                                     one picture showing every texture with its name
#include "Gen.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>

#ifndef AG_FONT
// Used unless the build defines its own AG_FONT or the run passes --font. The font is loaded
// before any output, so a bad path ends the run with nothing written.
#define AG_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif

namespace {

// An existing directory counts as success, so a second run into the same place works. A plain file
// of that name gives false.
bool makeDir(const std::string& p) {
    if (::mkdir(p.c_str(), 0755) == 0) return true;
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates each parent before its child: "out/textures" makes "out", then "out/textures". Starting
// at 1 skips the empty prefix that an absolute path would give.
bool makeDirs(const std::string& p) {
    for (size_t i = 1; i <= p.size(); ++i)
        if (i == p.size() || p[i] == '/')
            if (!makeDir(p.substr(0, i))) return false;
    return true;
}

// Low byte first, as RIFF requires, whatever the byte order of the host.
void put16(std::FILE* f, unsigned v) {
    std::fputc(v & 0xff, f);
    std::fputc((v >> 8) & 0xff, f);
}
void put32(std::FILE* f, unsigned v) {
    put16(f, v & 0xffff);
    put16(f, v >> 16);
}

bool writeWav(const std::string& path, const ag::Sound& s) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const unsigned bytes = static_cast<unsigned>(s.samples.size() * 2);
    // loopEnd is one past the last looped sample, so equal ends mean no loop and no smpl chunk.
    const bool loop = s.loopEnd > s.loopStart;
    // 8 bytes of chunk header, then 36 of fixed fields and 24 for the single loop.
    const unsigned smpl = loop ? 8 + 60 : 0;
    std::fwrite("RIFF", 1, 4, f);
    // Counts everything after this field: 4 for WAVE, 24 for the fmt chunk, 8 for the data header,
    // then the rest. 1000 samples with a loop give 36 + 68 + 2000 = 2104.
    put32(f, 36 + smpl + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 16);
    // Format 1 is plain PCM; the next field is one channel, which is why the byte rate is twice
    // the sample rate and a frame is 2 bytes.
    put16(f, 1);
    put16(f, 1);
    put32(f, static_cast<unsigned>(s.rate));
    put32(f, static_cast<unsigned>(s.rate * 2));
    put16(f, 2);
    put16(f, 16);
    if (loop) {
        // A sampler chunk with one forward loop: the periodic part of a restarted clip.
        std::fwrite("smpl", 1, 4, f);
        put32(f, 60);
        // Word 2 is the sample period in nanoseconds (22675 at 44100 Hz) and word 3 the unity
        // note, 60 being middle C.
        for (int i = 0; i < 7; ++i) put32(f, i == 2 ? 1000000000u / static_cast<unsigned>(s.rate) : i == 3 ? 60u : 0u);
        put32(f, 1);  // one loop
        put32(f, 0);  // no sampler data
        put32(f, 0);  // cue id
        put32(f, 0);  // forward
        put32(f, static_cast<unsigned>(s.loopStart));
        put32(f, static_cast<unsigned>(s.loopEnd - 1));  // the last sample of the loop
        put32(f, 0);
        // A play count of 0 means the loop repeats without end.
        put32(f, 0);
    }
    std::fwrite("data", 1, 4, f);
    put32(f, bytes);
    for (float v : s.samples) {
        // Clamping first keeps louder samples from wrapping round to the opposite sign; the result
        // stays within -32767 to 32767.
        const long q = std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
        put16(f, static_cast<unsigned>(static_cast<std::int16_t>(q)) & 0xffff);
    }
    return std::fclose(f) == 0;
}

bool writeText(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fwrite(text.data(), 1, text.size(), f);
    return std::fclose(f) == 0;
}

int contactSheet(const ag::Font& font, const std::vector<ag::Texture>& tex, const std::string& out, int thumb) {
    // A thumb of 128 gives cells 155 wide and rows 163 high, the extra height holding the name.
    const int cell = thumb + thumb / 5 + 2, cols = 16;
    // Rounds up, so 17 textures take 2 rows.
    const int rows = static_cast<int>((tex.size() + cols - 1) / cols);
    ag::Image sheet(cols * cell, rows * (cell + 8), ag::rgb(40, 44, 52));
    for (size_t i = 0; i < tex.size(); ++i) {
        const int cx = static_cast<int>(i % cols) * cell, cy = static_cast<int>(i / cols) * (cell + 8);
        const ag::Image& im = tex[i].image;
        // The smaller ratio keeps the proportions and fits both sides: 256x64 with thumb 128
        // becomes 128x32. Small pictures are enlarged.
        const float k = std::min(static_cast<float>(thumb) / im.w, static_cast<float>(thumb) / im.h);
        // A very thin picture could round down to 0 pixels, hence the minimum of 1.
        const int tw = std::max(1, static_cast<int>(im.w * k)), th = std::max(1, static_cast<int>(im.h * k));
        const int ox = cx + (cell - tw) / 2, oy = cy + 6 + (thumb - th) / 2;
        // A lighter backing, so the transparent parts show.
        sheet.rect(static_cast<float>(ox), static_cast<float>(oy), static_cast<float>(ox + tw),
                   static_cast<float>(oy + th), ag::grey(120));
        sheet.blit(im.scaled(tw, th), ox, oy);
        font.drawFit(sheet, tex[i].name, static_cast<float>(cx + 2), static_cast<float>(cy + thumb + 8),
                     static_cast<float>(cx + cell - 2), static_cast<float>(cy + cell + 6), 12, ag::grey(235));
    }
    if (!sheet.savePng(out)) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string outDir, sheetPath, fontPath = AG_FONT;
    int thumb = 128;
    for (int i = 1; i < argc; ++i) {
        // An option given last, without its value, fails these tests and ends in the usage
        // message, as does a second OUT_DIR.
        if (std::strcmp(argv[i], "--contact-sheet") == 0 && i + 1 < argc) sheetPath = argv[++i];
        else if (std::strcmp(argv[i], "--font") == 0 && i + 1 < argc) fontPath = argv[++i];
        else if (std::strcmp(argv[i], "--thumb") == 0 && i + 1 < argc)
            thumb = std::clamp(std::atoi(argv[++i]), 16, 512);
        else if (argv[i][0] != '-' && outDir.empty()) outDir = argv[i];
        else {
            std::fprintf(stderr, "usage: assetgen [--font TTF] OUT_DIR | --contact-sheet OUT.png [--thumb PIXELS]\n");
            return 2;
        }
    }
    if (outDir.empty() && sheetPath.empty()) {
        std::fprintf(stderr, "usage: assetgen [--font TTF] OUT_DIR | --contact-sheet OUT.png [--thumb PIXELS]\n");
        return 2;
    }
    ag::Font font;
    std::string error;
    if (!font.load(fontPath, error)) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }

    std::vector<ag::Texture> textures;
    ag::makeTextures(font, textures);
    // The contact sheet takes precedence: if OUT_DIR is given too, nothing is written there and no
    // audio is generated.
    if (!sheetPath.empty()) return contactSheet(font, textures, sheetPath, thumb);

    std::vector<ag::Sound> sounds;
    std::vector<ag::SongFile> songs;
    // This thread alone fills sounds and songs, so they must not be read until it is joined.
    std::thread audio([&] {
        ag::makeSounds(sounds);
        ag::makeSongs(songs);
    });

    const std::string texDir = outDir + "/textures", sndDir = outDir + "/sounds";
    if (!makeDirs(texDir) || !makeDirs(sndDir)) {
        std::fprintf(stderr, "assetgen: cannot create %s\n", outDir.c_str());
        // Destroying a thread that is still joinable terminates the program, so even this early
        // exit waits for the audio.
        audio.join();
        return 1;
    }
    // PNG encoding is the slow part: split it over two threads.
    bool ok = true;
    // The two calls take even and odd indices, so no file is written by both. Each has its own
    // flag, because sharing one bool between threads would be a data race.
    auto encode = [&](size_t from, size_t step, bool& good) {
        for (size_t i = from; i < textures.size(); i += step)
            if (!textures[i].image.savePng(texDir + "/" + textures[i].name + ".png")) {
                std::fprintf(stderr, "assetgen: cannot write %s.png\n", textures[i].name.c_str());
                good = false;
            }
    };
    bool ok2 = true;
    std::thread half([&] { encode(1, 2, ok2); });
    encode(0, 2, ok);
    half.join();
    audio.join();
    ok = ok && ok2;
    // The capital height of every picture with words, so the game can tell how large its
    // words stand on a screen.
    std::string caps;
    for (const ag::Texture& t : textures)
        if (t.image.textCap > 0) {
            char line[160];
            std::snprintf(line, sizeof line, "%s %.2f\n", t.name.c_str(), static_cast<double>(t.image.textCap));
            caps += line;
        }
    if (!writeText(texDir + "/words.txt", caps)) {
        std::fprintf(stderr, "assetgen: cannot write words.txt\n");
        ok = false;
    }
    // A failed file only clears ok: the remaining ones are still written, and the exit code
    // becomes 1.
    for (const ag::Sound& s : sounds)
        if (!writeWav(sndDir + "/" + s.name + ".wav", s)) {
            std::fprintf(stderr, "assetgen: cannot write %s.wav\n", s.name.c_str());
            ok = false;
        }
    for (const ag::SongFile& s : songs)
        if (!writeText(sndDir + "/" + s.name + ".song", s.text)) {
            std::fprintf(stderr, "assetgen: cannot write %s.song\n", s.name.c_str());
            ok = false;
        }
    if (ok)
        std::printf("assetgen: %zu textures, %zu sounds, %zu songs in %s\n", textures.size(), sounds.size(),
                    songs.size(), outDir.c_str());
    return ok ? 0 : 1;
}
