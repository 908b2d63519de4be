/*
 * Turns names into pictures, sounds, animations and materials, each kept in a map that owns it, so
 * asking twice gives the same object. Looking up a texture or sound only ties the name to a file,
 * or to a maker for a picture with no file. A probe then learns a picture's size or a sound's
 * length, and load or decode brings in the pixels or samples. Lengths and sizes claimed by a file
 * are checked before memory is set aside for what they describe. Failures come back as false or a
 * null pointer. Animations and materials have no files here: they must be defined before they can
 * be found.
 */
#include "Assets.hpp"

#include "Song.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_image.h>
#include <stb/stb_vorbis.h>

namespace ot {

// Counts up from 1, so 0 is never handed out.
std::uint64_t Texture::nextSerial() {
    static std::uint64_t last = 0;
    return ++last;
}

namespace {

// A directory of the same name does not count, only a regular file.
bool fileExists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The length test comes first: without it s.size() - n would wrap round for a string shorter than
// the suffix. Upper and lower case differ.
bool endsWith(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Minimal RIFF/WAVE reader: 8- or 16-bit PCM, mono or stereo. Reads the chunk headers
// alone; the samples only when they are wanted.
constexpr std::uint64_t kMaxWavData = 64u << 20;  // an hour of 16-bit mono at 8 kHz: no sound of ours

// Walks the chunks in file order and stops at the data chunk, so "fmt " has to come before it and
// a "smpl" loop after it is not seen. Without wantSamples the clip gets its rate, channels, length
// and loop, but no samples.
bool readWav(const std::string& path, bool wantSamples, SoundClip& clip) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    struct Closer {
        std::FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{f};
    struct stat st;
    if (::fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const std::uint64_t fileSize = static_cast<std::uint64_t>(st.st_size);
    auto u32 = [](const unsigned char* p) {
        return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
               static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    };
    auto u16 = [](const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); };
    unsigned char head[12];
    if (std::fread(head, 1, 12, f) != 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        return false;
    int channels = 0, rate = 0, bits = 0;
    std::uint64_t pos = 12;
    unsigned char chunk[8];
    while (pos + 8 <= fileSize && std::fread(chunk, 1, 8, f) == 8) {
        const std::uint64_t size = u32(chunk + 4);
        const std::uint64_t body = pos + 8;
        // Size comes from 32 bits and the sum is made in 64, so it cannot wrap: a chunk that
        // claims to run past the file's end is refused here.
        if (body + size > fileSize) return false;
        unsigned char small[64] = {};
        const bool fmt = std::memcmp(chunk, "fmt ", 4) == 0, smpl = std::memcmp(chunk, "smpl", 4) == 0;
        if (fmt || smpl) {
            // At most 64 bytes of a header chunk are read. The buffer starts as zeros, so fields
            // past a short chunk's end read as 0, and the offsets used below all lie inside it.
            const size_t want = static_cast<size_t>(std::min<std::uint64_t>(size, sizeof small));
            if (std::fread(small, 1, want, f) != want) return false;
        }
        if (fmt) {
            if (size < 16 || u16(small) != 1) return false;  // PCM only
            channels = u16(small + 2);
            rate = static_cast<int>(u32(small + 4));
            bits = u16(small + 14);
        } else if (smpl) {
            // A sampler chunk is 36 bytes and then 24 for each loop, so 60 hold the first one.
            // Only that loop is used, and only when its type is 0, a plain forward loop.
            if (size >= 60 && u32(small + 28) >= 1 && u32(small + 40) == 0) {
                const std::uint32_t a = u32(small + 44), b = u32(small + 48);
                // The stretch before the loop must fit at least once more before its end. The
                // upper limit keeps the end plus one inside an int. The file's end is the last
                // frame played while loopEnd is one past it: 100 and 299 become 100 and 300.
                if (a > 0 && b >= 2 * a && b < 0x40000000u) {
                    clip.loopStart = static_cast<int>(a);
                    clip.loopEnd = static_cast<int>(b) + 1;
                }
            }
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // With no "fmt " chunk read yet, channels is still 0 and the file is refused here,
            // before the division below.
            if (channels < 1 || channels > 2 || rate <= 0 || rate > 384000 || (bits != 8 && bits != 16)) return false;
            if (size > kMaxWavData) {
                clip.error = "more than 64 MB of samples";
                return false;
            }
            // Bytes left over after the last whole frame are dropped: 10 bytes of 16-bit stereo,
            // at 4 bytes a frame, make 2 frames.
            const size_t frames = static_cast<size_t>(size) / static_cast<size_t>(channels * bits / 8);
            clip.sampleRate = rate;
            clip.channels = channels;
            clip.lengthSeconds = static_cast<double>(frames) / rate;
            // A loop that ends beyond the samples is dropped whole, not shortened; the clip then
            // plays without one.
            if (clip.loopEnd > static_cast<int>(frames)) clip.loopStart = clip.loopEnd = 0;
            clip.probed = true;
            if (wantSamples) {
                const size_t n = frames * static_cast<size_t>(channels);
                std::vector<unsigned char> raw(n * static_cast<size_t>(bits / 8));
                if (std::fread(raw.data(), 1, raw.size(), f) != raw.size()) return false;
                clip.samples.resize(n);
                // Eight-bit WAV samples are unsigned with silence at 128, so they are shifted to
                // the signed 16-bit range: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
                for (size_t i = 0; i < n; ++i)
                    clip.samples[i] = bits == 16 ? static_cast<std::int16_t>(u16(raw.data() + 2 * i))
                                                 : static_cast<std::int16_t>((raw[i] - 128) << 8);
                clip.decoded = true;
            }
            return true;
        }
        // Chunks start at even offsets, so an odd size is followed by one pad byte: a body at 20
        // of 5 bytes puts the next chunk at 26. The seek is from the file's start because some of
        // the body may have been read already.
        pos = body + size + (size & 1);
        if (std::fseek(f, static_cast<long>(pos), SEEK_SET) != 0) return false;
    }
    return false;
}

// Ogg Vorbis through stb_vorbis. The generator marks a clip's periodic part with the
// comments LOOPSTART, LOOPEND and LENGTH (all in frames) and keeps only one period of it
// in the stream: the clip is rebuilt here with the period repeated exactly. FADEIN and
// FADEOUT say the clip starts or ends at silence: the coder's noise there is faded out
// over so many frames. Bad comments are ignored; a stream of more than kMaxWavData bytes
// of samples is refused.
struct VorbisLoop {
    // Zero means that the comment was absent or refused.
    long start = 0, end = 0, length = 0;
    long fadeIn = 0, fadeOut = 0;  // the clip starts or ends at silence: over so many frames
    // True when the stream's length is just what remains after the repeats are taken out. With
    // start 100, end 350 and length 400, the kept part runs to 200 + 250 % 100 = 250, so 100
    // frames were left out and the stream must hold 300. Any other count means the comments do not
    // describe this stream, and it plays as it is.
    bool folded(long frames) const {
        return start > 0 && end >= 2 * start && length > end && length <= static_cast<long>(kMaxWavData / 2) &&
               frames == length - (end - (2 * start + (end - start) % start));
    }
};

// Copies numbers only, so nothing in the result points into the decoder once it is closed. When a
// comment occurs twice, the last good value stays.
VorbisLoop vorbisLoop(stb_vorbis* v) {
    VorbisLoop l;
    const stb_vorbis_comment c = stb_vorbis_get_comment(v);
    for (int i = 0; i < c.comment_list_length; ++i) {
        const char* t = c.comment_list[i];
        if (!t) continue;
        long* to = std::strncmp(t, "LOOPSTART=", 10) == 0 ? &l.start
                   : std::strncmp(t, "LOOPEND=", 8) == 0  ? &l.end
                   : std::strncmp(t, "LENGTH=", 7) == 0   ? &l.length
                   : std::strncmp(t, "FADEIN=", 7) == 0   ? &l.fadeIn
                   : std::strncmp(t, "FADEOUT=", 8) == 0  ? &l.fadeOut
                                                          : nullptr;
        if (!to) continue;
        const char* num = std::strchr(t, '=') + 1;
        char* stop = nullptr;
        const long n = std::strtol(num, &stop, 10);
        // The whole text after the equals sign must be a number from 1 to just under 2^30. That
        // keeps the sums in folded within a long and the loop points within an int.
        if (stop != num && *stop == '\0' && n > 0 && n < 0x40000000L) *to = n;
    }
    return l;
}

// stb_vorbis trusts the lengths in a stream's comment header (a vendor string or a comment
// that claims more bytes than the packet holds is written out of bounds): the header
// packets are put together from the Ogg pages here and every length checked first.
bool vorbisCommentsFit(const std::vector<unsigned char>& b) {
    std::vector<unsigned char> packet;
    int packets = 0;
    size_t at = 0;
    while (at + 27 <= b.size() && packets < 2) {
        if (std::memcmp(&b[at], "OggS", 4) != 0) return false;
        const size_t segments = b[at + 26];
        if (at + 27 + segments > b.size()) return false;
        size_t body = at + 27 + segments;
        // A page lists its segment sizes, and a packet goes on through segments of 255 until a
        // shorter one ends it: 600 bytes are 255, 255 and 90. A packet may run over into the next
        // page, which is why the bytes collected are kept between pages.
        for (size_t i = 0; i < segments; ++i) {
            const size_t n = b[at + 27 + i];
            if (body + n > b.size()) return false;
            if (packets == 1) packet.insert(packet.end(), b.begin() + static_cast<long>(body), b.begin() + static_cast<long>(body + n));
            body += n;
            if (n < 255 && ++packets == 2) break;
            if (packet.size() > kMaxWavData) return false;
        }
        at = body;
    }
    if (packets < 2 || packet.size() < 7 || packet[0] != 3 || std::memcmp(&packet[1], "vorbis", 6) != 0) return false;
    size_t pos = 7;
    auto u32 = [&](std::uint64_t& v) {
        if (pos + 4 > packet.size()) return false;
        v = static_cast<std::uint64_t>(packet[pos]) | static_cast<std::uint64_t>(packet[pos + 1]) << 8 |
            static_cast<std::uint64_t>(packet[pos + 2]) << 16 | static_cast<std::uint64_t>(packet[pos + 3]) << 24;
        pos += 4;
        return true;
    };
    std::uint64_t n = 0, count = 0;
    // Compared with what is left rather than added to pos, so a huge length cannot wrap past the
    // test. Pos never passes the packet's end.
    if (!u32(n) || n > packet.size() - pos) return false;
    pos += static_cast<size_t>(n);
    // Each comment needs at least its four length bytes, so a count above a quarter of what is
    // left cannot be true. This also bounds the loop below.
    if (!u32(count) || count > (packet.size() - pos) / 4) return false;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!u32(n) || n > packet.size() - pos) return false;
        pos += static_cast<size_t>(n);
    }
    return pos < packet.size();  // the framing bit
}

// The decoder's own memory (its tables and work space) comes from this much and no more:
// a broken header that asks for gigabytes is refused instead of allocated. Our clips need
// a fraction of it.
constexpr size_t kVorbisArena = 4u << 20;

// Reads the whole file into memory, checks its comments, opens the decoder, then fills in the
// clip. Probing stops before any samples are decoded, but already reports the length and loop of
// the rebuilt clip, not those of the shorter stream.
bool readOgg(const std::string& path, bool wantSamples, SoundClip& clip) {
    std::vector<unsigned char> bytes;
    {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return false;
        struct stat st;
        const bool ok = ::fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
                        static_cast<std::uint64_t>(st.st_size) <= kMaxWavData;
        if (ok) bytes.resize(static_cast<size_t>(st.st_size));
        const bool got = ok && std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
        std::fclose(f);
        if (!got) return false;
    }
    if (!vorbisCommentsFit(bytes)) return false;
    std::vector<char> arena(kVorbisArena);
    // The decoder works inside this buffer and reads straight from bytes, so both must outlive it.
    // The closer is declared after them and is therefore destroyed first.
    stb_vorbis_alloc alloc{arena.data(), static_cast<int>(arena.size())};
    int err = 0;
    stb_vorbis* v = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &err, &alloc);
    if (!v) return false;
    struct Closer {
        stb_vorbis* v;
        ~Closer() { stb_vorbis_close(v); }
    } closer{v};
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    if (info.channels < 1 || info.channels > 2 || info.sample_rate == 0 || info.sample_rate > 384000) return false;
    const int ch = info.channels;
    const VorbisLoop loop = vorbisLoop(v);
    // Counted in frames, whatever the number of channels; hence the factors of ch and of 2 bytes
    // below.
    const unsigned claimed = stb_vorbis_stream_length_in_samples(v);
    if (static_cast<std::uint64_t>(claimed) * ch * 2 > kMaxWavData) {
        clip.error = "more than 64 MB of samples";
        return false;
    }
    const bool folded = loop.folded(static_cast<long>(claimed));
    const long frames = folded ? loop.length : static_cast<long>(claimed);
    clip.sampleRate = static_cast<int>(info.sample_rate);
    clip.channels = ch;
    clip.lengthSeconds = static_cast<double>(frames) / info.sample_rate;
    if (folded) {
        clip.loopStart = static_cast<int>(loop.start);
        clip.loopEnd = static_cast<int>(loop.end);
    }
    clip.probed = true;
    if (!wantSamples) return true;
    // Decoded piece by piece, never past what the header claims (a broken file may
    // promise little and carry more).
    std::vector<std::int16_t> got(static_cast<size_t>(claimed) * ch);
    size_t at = 0;
    while (at < got.size()) {
        // The limit passed in counts single values over all channels while the result counts
        // frames, so at moves on by n times ch.
        const int n = stb_vorbis_get_samples_short_interleaved(
            v, ch, got.data() + at, static_cast<int>(std::min<size_t>(got.size() - at, 4096)));
        if (n <= 0) break;
        at += static_cast<size_t>(n) * ch;
    }
    if (at == 0) return false;
    // The loop can be rebuilt only if every claimed frame arrived, since the positions of its
    // parts are worked out from the full count.
    const bool whole = at == got.size();
    got.resize(at);
    const size_t have = at / static_cast<size_t>(ch);
    auto fade = [&](long n, bool atEnd) {
        // Held to half the clip, so that the two fades never overlap. When the comment is absent
        // the length is 0 and nothing is touched. Over 4 frames the factors are 0, 1/4, 2/4 and
        // 3/4, counted inwards from the clip's edge.
        const size_t len = std::min<size_t>(static_cast<size_t>(n), have / 2);
        for (size_t i = 0; i < len; ++i)
            for (int c = 0; c < ch; ++c) {
                std::int16_t& x = got[(atEnd ? have - 1 - i : i) * ch + static_cast<size_t>(c)];
                x = static_cast<std::int16_t>(x * static_cast<long>(i) / static_cast<long>(len));
            }
    };
    fade(loop.fadeIn, false);
    fade(loop.fadeOut, true);
    if (!folded || !whole) {
        if (folded) {  // shorter than claimed: no loop to rebuild
            clip.loopStart = clip.loopEnd = 0;
            clip.lengthSeconds = static_cast<double>(at / ch) / info.sample_rate;
        }
        clip.samples = std::move(got);
        clip.decoded = true;
        return true;
    }
    // [0, 2a + m) then the period repeated up to the loop's end, then the rest.
    const size_t a = static_cast<size_t>(loop.start) * ch, b = static_cast<size_t>(loop.end) * ch;
    // Where the tail begins in the stream. With start 100, end 350 and length 400, frames 0 to 199
    // are copied, 200 to 349 are each taken from 100 frames earlier, and stream frames 250 to 299
    // become 350 to 399.
    const size_t keep = static_cast<size_t>(2 * loop.start + (loop.end - loop.start) % loop.start) * ch;
    std::vector<std::int16_t> out(static_cast<size_t>(loop.length) * ch);
    std::copy(got.begin(), got.begin() + static_cast<long>(2 * a), out.begin());
    // Must run forwards: from the second repeat on, it reads values that this same loop has just
    // written.
    for (size_t i = 2 * a; i < b; ++i) out[i] = out[i - a];
    std::copy(got.begin() + static_cast<long>(keep), got.end(), out.begin() + static_cast<long>(b));
    // A period of ours holds whole cycles and no DC: what the coder left in the kept one
    // would count once for every repeat, so it goes from the loop, eased in before it and
    // out after it over 2 ms (the loop itself repeats exactly).
    const long total = loop.length;
    for (int c = 0; c < ch; ++c) {
        double sum = 0;
        // Averages one channel over the kept period, frames start to 2 * start - 1. It reads got,
        // which stays as decoded and faded while out is being corrected.
        for (size_t i = a + static_cast<size_t>(c); i < 2 * a; i += static_cast<size_t>(ch)) sum += got[i];
        const double mean = sum / static_cast<double>(loop.start);
        // The easing cannot reach back before frame 0, as it is never longer than the part before
        // the loop. At 48 frames the weight climbs from 1/49 to 48/49, is 1 throughout the loop,
        // then falls from 48/49 to 1/49, cut short if the clip ends sooner.
        const long from = loop.start, to = loop.end, ease = std::min<long>(48, from);
        for (long f = std::max(0L, from - ease); f < std::min(total, to + ease); ++f) {
            const double w = f < from ? static_cast<double>(f - (from - ease) + 1) / static_cast<double>(ease + 1)
                             : f >= to ? static_cast<double>(to + ease - f) / static_cast<double>(ease + 1)
                                       : 1.0;
            std::int16_t& x = out[static_cast<size_t>(f) * ch + static_cast<size_t>(c)];
            // Taking the mean away can push a loud sample outside 16 bits; clamping stops it from
            // wrapping to the opposite sign.
            x = static_cast<std::int16_t>(std::clamp(std::lround(x - mean * w), -32768L, 32767L));
        }
    }
    clip.samples = std::move(out);
    clip.decoded = true;
    return true;
}

// The product is made in 64 bits, so two large sides cannot overflow before they are compared.
bool pictureSizeOk(int w, int h) {
    return w > 0 && h > 0 && w <= Texture::kMaxSide && h <= Texture::kMaxSide &&
           static_cast<long long>(w) * h <= Texture::kMaxPixels;
}

// The size in a PNG's header, or false for anything that is not a PNG: the image library
// reads many formats (some whose header alone claims a huge picture), and we ship PNG only.
bool pngSize(const std::string& path, int& w, int& h) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    unsigned char head[24];
    const size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    // The eight signature bytes, then the length (13) and the name of the header chunk, which PNG
    // requires to come first. Width and height therefore lie at bytes 16 and 20.
    static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                               0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    if (n != sizeof head || std::memcmp(head, kSignature, sizeof kSignature) != 0) return false;
    auto be32 = [&](int at) {
        return static_cast<unsigned long>(head[at]) << 24 | static_cast<unsigned long>(head[at + 1]) << 16 |
               static_cast<unsigned long>(head[at + 2]) << 8 | head[at + 3];
    };
    const unsigned long bw = be32(16), bh = be32(20);
    // A value with its top bit set becomes the largest int instead of turning negative.
    w = bw > 0x7fffffffUL ? 0x7fffffff : static_cast<int>(bw);
    h = bh > 0x7fffffffUL ? 0x7fffffff : static_cast<int>(bh);
    return true;
}

}  // namespace

// A texture with a path is decoded from its file; one without is drawn by its make function.
// Width, height and pixels change only once the new picture has passed its checks, and a second
// call returns at once.
bool Texture::load() {
    if (loaded) return true;
    if (path.empty()) {
        if (!make) return false;
        std::vector<std::uint8_t> px;
        int w = 0, h = 0;
        // The maker must deliver exactly the size recorded beforehand, since layouts may already
        // have used it, with 4 bytes a pixel: 64 by 32 needs 8192 bytes.
        if (!make(px, w, h) || w != width || h != height || px.size() != static_cast<size_t>(w) * h * 4)
            return false;
        rgba = std::move(px);
        hasAlpha = false;
        // Alpha is every fourth byte from index 3; the search ends at the first pixel that is not
        // fully opaque.
        for (size_t i = 3; i < rgba.size() && !hasAlpha; i += 4) hasAlpha = rgba[i] != 255;
        loaded = true;
        return true;
    }
    int w = 0, h = 0, n = 0;
    // The header first: a PNG, and its size checked before a pixel is decoded.
    if (!pngSize(path, w, h) || !pictureSizeOk(w, h)) return false;
    const int claimedW = w, claimedH = h;
    // The last argument asks for four channels whatever the file holds, which the size of the copy
    // below relies on; n only reports what the file had.
    unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!px) return false;
    if (w != claimedW || h != claimedH) {  // the file changed under us
        stbi_image_free(px);
        return false;
    }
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

// Reads just the header. A picture over the limits keeps the size found but returns false, so the
// settings panel can still work out its proportions from it. Made pictures come from
// Assets::texture already marked as probed.
bool Texture::probe() {
    if (probed || loaded) return true;
    if (path.empty()) return false;
    int w = 0, h = 0;
    if (!pngSize(path, w, h)) return false;
    width = w;
    height = h;
    if (!pictureSizeOk(w, h)) return false;
    probed = true;
    return true;
}

// The path's ending picks the reader. The WAV and Ogg readers set the probed flag themselves; a
// song's length is found without rendering it, and a negative one means failure.
bool SoundClip::probe() {
    if (probed) return true;
    if (endsWith(path, ".wav")) return readWav(path, false, *this);
    if (endsWith(path, ".song")) {
        const double len = songLength(path, error);
        if (len < 0) return false;
        lengthSeconds = len;
        probed = true;
        return true;
    }
    if (endsWith(path, ".ogg")) return readOgg(path, false, *this);
    return false;
}

// Reads the file afresh even after a probe, which keeps nothing but the figures.
bool SoundClip::decode() {
    if (decoded) return true;
    if (endsWith(path, ".wav")) return readWav(path, true, *this);
    if (endsWith(path, ".song")) {
        std::string err;
        if (!renderSong(path, samples, sampleRate, channels, err)) return false;
        // The samples of all channels are counted together: 88200 of them in stereo at 44100 a
        // second last 1 second. The rendered length replaces the probed one.
        lengthSeconds =
            channels > 0 && sampleRate > 0 ? static_cast<double>(samples.size()) / channels / sampleRate : 0;
        probed = decoded = true;
        return true;
    }
    if (endsWith(path, ".ogg")) return readOgg(path, true, *this);
    return false;
}

// Nothing is read yet; files are looked for when a name is first asked for.
Assets::Assets(std::string dataDir) : dataDir_(std::move(dataDir)) {}

// Names are pasted into file paths, so dots and slashes are refused: a name can neither leave its
// folder nor bring its own extension.
bool Assets::validName(const std::string& name) {
    if (name.empty() || name.size() > 128) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

// The map is searched before the name is checked, so a defined texture is found whatever its name.
// A name that leads nowhere is not remembered and is looked for again at the next call. The
// pointer returned belongs to the map.
Texture* Assets::texture(const std::string& name) {
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second.get();
    if (!validName(name)) return nullptr;
    const std::string p = dataDir_ + "/assets/textures/" + name + ".png";
    auto t = std::make_unique<Texture>();
    t->name = name;
    if (fileExists(p)) {
        t->path = p;
    } else {
        // A picture file wins over a made picture of the same name; without a maker there is
        // nothing else to try.
        if (!maker_) return nullptr;
        if (!madeRead_) {
            // Set before the file is opened, so a missing list is not tried again for each
            // texture.
            madeRead_ = true;
            std::ifstream in(dataDir_ + "/assets/textures/made.txt");
            std::string line, n;
            while (std::getline(in, line)) {
                std::istringstream fields(line);
                int w = 0, h = 0;
                // Each line holds a name, a width and a height. Lines that do not parse or are
                // over the picture limits are skipped, and a later line for the same name replaces
                // an earlier one.
                if (fields >> n >> w >> h && pictureSizeOk(w, h)) madeSizes_[n] = {w, h};
            }
        }
        const auto made = madeSizes_.find(name);
        if (made == madeSizes_.end()) return nullptr;
        t->width = made->second.first;
        t->height = made->second.second;
        t->probed = true;
        // Maker and name are captured by value, because the drawing happens in a later load, after
        // this call's own variables are gone.
        t->make = [maker = maker_, name](std::vector<std::uint8_t>& px, int& w, int& h) {
            return maker(name, px, w, h);
        };
    }
    if (!textCapsRead_) {
        // Written by the generator; a missing or odd line only loses a measurement.
        textCapsRead_ = true;
        std::ifstream in(dataDir_ + "/assets/textures/words.txt");
        std::string n;
        float cap = 0;
        while (in >> n >> cap)
            if (cap > 0) textCaps_[n] = cap;
    }
    // The height of the capitals inside the picture, from which the settings panel scales its
    // captions: a picture 100 high with capitals of 50 is drawn 40 high to get capitals of 20.
    if (auto c = textCaps_.find(name); c != textCaps_.end()) t->textCap = c->second;
    Texture* raw = t.get();
    textures_[name] = std::move(t);
    return raw;
}

// Creates an empty texture on first use and returns the same one afterwards, with no check of the
// name and no look at the disk. The caller fills it in.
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
    // The order decides when several files share a name: .wav first, then .ogg, then .song.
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

// Uses find rather than the index operator, which would leave an empty entry behind for every
// unknown name.
AnimationClip* Assets::animation(const std::string& name) {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second.get();
}

// Defining a name again returns the existing clip with its contents, so pointers handed out
// earlier stay good.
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

// As with animations, a repeated name gives back the same material, not a fresh one.
Material& Assets::defineMaterial(const std::string& name) {
    auto& slot = materials_[name];
    if (!slot) {
        slot = std::make_unique<Material>();
        slot->name = name;
    }
    return *slot;
}

}  // namespace ot
