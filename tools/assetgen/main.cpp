// assetgen: writes every texture, sound and song of the game.
//   assetgen OUT_DIR                  writes OUT_DIR/textures/*.png and OUT_DIR/sounds/* (.ogg, .song)
//   assetgen --contact-sheet OUT.png [--thumb PIXELS]
//                                     one picture showing every texture with its name
#include "Gen.hpp"
#include "Words.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>

#include <vorbis/vorbisenc.h>
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#ifndef AG_FONT
// Used unless the build defines its own AG_FONT or the run passes --font. The font is loaded
// before any output, so a bad path ends the run with nothing written.
#define AG_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif

namespace {

// Vorbis quality (-0.1 .. 1): 0.4 is about 60 kbit/s for these 24 kHz mono clips; the
// reader fades the coder's noise off a clip's silent ends.
constexpr float kVorbisQuality = 0.4f;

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

// Ogg Vorbis, which a phone downloads in a tenth of the PCM's bytes. A clip with a
// periodic part (loopStart, loopEnd) keeps its fade-in, one period and the rest after the
// loop; the reader repeats the period exactly, so a restart can still jump back by whole
// periods unheard (a lossy coder would not repeat it sample for sample). The clip is
// re-encoded a little quieter if the coder's ripple lifts its peak above the master's.
bool encodeVorbis(const ag::Sound& s, const std::vector<float>& pcm, float gain, std::vector<unsigned char>& out) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, s.rate, kVorbisQuality) != 0) {
        vorbis_info_clear(&vi);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    // Where the clip starts or ends at silence, the reader fades the first or last 2 ms
    // back to it: the coder's noise ahead of an attack would otherwise click there.
    float peak = 0;
    for (float v : s.samples) peak = std::max(peak, std::fabs(v));
    const std::string fade = "=" + std::to_string(s.rate / 500);
    if (!s.samples.empty() && std::fabs(s.samples.front()) < peak / 50)
        vorbis_comment_add(&vc, ("FADEIN" + fade).c_str());
    if (!s.samples.empty() && std::fabs(s.samples.back()) < peak / 50)
        vorbis_comment_add(&vc, ("FADEOUT" + fade).c_str());
    if (s.loopEnd > s.loopStart) {
        const std::string tags[] = {"LOOPSTART=" + std::to_string(s.loopStart), "LOOPEND=" + std::to_string(s.loopEnd),
                                    "LENGTH=" + std::to_string(s.samples.size())};
        for (const std::string& t : tags) vorbis_comment_add(&vc, t.c_str());
    }
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);  // a fixed serial: the same sound gives the same bytes
    auto put = [&](const ogg_page& pg) {
        out.insert(out.end(), pg.header, pg.header + pg.header_len);
        out.insert(out.end(), pg.body, pg.body + pg.body_len);
    };
    ogg_packet head, comm, code;
    vorbis_analysis_headerout(&vd, &vc, &head, &comm, &code);
    ogg_stream_packetin(&os, &head);
    ogg_stream_packetin(&os, &comm);
    ogg_stream_packetin(&os, &code);
    ogg_page pg;
    while (ogg_stream_flush(&os, &pg)) put(pg);
    size_t at = 0;
    bool end = false;
    while (!end) {
        const size_t n = std::min<size_t>(1024, pcm.size() - at);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) buf[0][i] = std::clamp(pcm[at + i] * gain, -1.0f, 1.0f);
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            at += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (!end && ogg_stream_pageout(&os, &pg)) {
                    put(pg);
                    end = ogg_page_eos(&pg) != 0;
                }
            }
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return true;
}

bool writeOgg(const std::string& path, const ag::Sound& s) {
    std::vector<float> pcm = s.samples;
    const int a = s.loopStart, b = s.loopEnd;
    if (b > a && a > 0 && b >= 2 * a && static_cast<size_t>(b) <= pcm.size()) {
        // Keep [0, 2a + m) and [b, end): m makes what is kept end where the loop's last
        // period ends, so the two pieces join as the whole clip does.
        const size_t keep = static_cast<size_t>(2 * a + (b - a) % a);
        std::vector<float> folded(pcm.begin(), pcm.begin() + static_cast<long>(keep));
        folded.insert(folded.end(), pcm.begin() + b, pcm.end());
        pcm.swap(folded);
    }
    float peak = 0;
    for (float v : s.samples) peak = std::max(peak, std::fabs(v));
    std::vector<unsigned char> bytes;
    float gain = 1.0f;
    for (int attempt = 0; attempt < 4; ++attempt) {
        bytes.clear();
        if (!encodeVorbis(s, pcm, gain, bytes)) return false;
        int ch = 0, rate = 0;
        short* dec = nullptr;
        const int frames = stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &ch, &rate, &dec);
        if (frames <= 0 || !dec) return false;
        int got = 0;
        for (int i = 0; i < frames * ch; ++i) got = std::max(got, std::abs(static_cast<int>(dec[i])));
        std::free(dec);
        const float want = std::max(peak * gain, 1e-6f) * 32767.0f;
        if (got <= want + 1) break;
        gain *= want / static_cast<float>(got) * 0.995f;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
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
    if (!sheetPath.empty()) return contactSheet(font, textures, sheetPath, thumb);

    std::vector<ag::Sound> sounds;
    std::vector<ag::SongFile> songs;
    std::thread audio([&] {
        ag::makeSounds(sounds);
        ag::makeSongs(songs);
    });

    const std::string texDir = outDir + "/textures", sndDir = outDir + "/sounds";
    if (!makeDirs(texDir) || !makeDirs(sndDir)) {
        std::fprintf(stderr, "assetgen: cannot create %s\n", outDir.c_str());
        audio.join();
        return 1;
    }
    // PNG encoding is the slow part: split it over two threads.
    bool ok = true;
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
    // The pictures a build may draw from the font instead of carrying them, with their sizes
    // (the game knows them before it draws one) and their pixels' hash.
    std::string made;
    for (const ag::WordPicture& w : ag::wordPictures())
        for (const ag::Texture& t : textures)
            if (t.name == w.name && !w.carried) {
                char line[160];
                std::snprintf(line, sizeof line, "%s %d %d %08x\n", t.name.c_str(), t.image.w, t.image.h,
                              static_cast<unsigned>(ag::pixelHash(t.image.px)));
                made += line;
            }
    if (!writeText(texDir + "/made.txt", made)) {
        std::fprintf(stderr, "assetgen: cannot write made.txt\n");
        ok = false;
    }
    for (const ag::Sound& s : sounds)
        if (!writeOgg(sndDir + "/" + s.name + ".ogg", s)) {
            std::fprintf(stderr, "assetgen: cannot write %s.ogg\n", s.name.c_str());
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
