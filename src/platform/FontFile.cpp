#include "FontFile.hpp"

#include <stb/stb_truetype.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ot {

namespace {

// Font files are big-endian. The casts come before the shifts so that a high top byte does not
// overflow a signed int. The caller must have bounded all four bytes.
std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
std::uint16_t be16(const unsigned char* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

// One directory entry, with its offset counted from the start of the file. found tells a missing
// table from one that has zero length.
struct Table {
    std::uint32_t offset = 0, length = 0;
    bool found = false;
};

// The subtable the rasteriser will read (the last Unicode one, as it picks them) must be a
// consistent format 4 table lying inside the character map, and every lookup of the
// Latin-1 characters must stay inside it: the rasteriser checks none of this.
bool checkCharacterMap(const unsigned char* d, std::uint32_t cmap, std::uint32_t cmapLength) {
    if (cmapLength < 4) return false;
    const unsigned records = be16(d + cmap + 2);
    // The header takes 4 bytes and each record 8, so 3 records need 28 bytes.
    if (4 + size_t(records) * 8 > cmapLength) return false;
    // 0 means that no Unicode record was seen. It cannot be a real subtable, since the map's own
    // header lies there.
    std::uint32_t sub = 0;
    for (unsigned i = 0; i < records; ++i) {
        const unsigned char* r = d + cmap + 4 + i * 8;
        const unsigned platform = be16(r), encoding = be16(r + 2);
        if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) sub = be32(r + 4);
    }
    // The size test comes before the subtraction, which would otherwise wrap. The 14 bytes cover
    // the fixed header fields read below.
    if (sub == 0 || sub > cmapLength || cmapLength - sub < 14) return false;
    const unsigned char* m = d + cmap + sub;
    if (be16(m) != 4) return false;
    const std::uint32_t length = be16(m + 2);
    if (length > cmapLength - sub) return false;
    const unsigned segX2 = be16(m + 6), searchRange = be16(m + 8), selector = be16(m + 10), shift = be16(m + 12);
    const unsigned segs = segX2 / 2;
    // segX2 is twice the segment count. The 14-byte header, four 2-byte arrays and a 2-byte pad
    // make 16 + 8 per segment: 32 bytes for two segments.
    if (segs == 0 || segX2 % 2 || 16 + size_t(segs) * 8 > length) return false;
    unsigned pow = 1, log = 0;
    while (pow * 2 <= segs) pow *= 2, ++log;
    // The binary search fields must follow from the segment count. With 5 segments, pow is 4 and
    // log is 2, so searchRange must be 8, selector 2 and shift 10 - 8 = 2.
    if (searchRange != 2 * pow || selector != log || shift != segX2 - searchRange) return false;
    // The extra 2 skips the pad after the end codes. With segX2 = 10 the arrays start at 14, 26,
    // 36 and 46.
    const std::uint32_t ends = 14, starts = ends + segX2 + 2, deltas = starts + segX2, ranges = deltas + segX2;
    for (unsigned i = 0; i < segs; ++i) {
        const unsigned end = be16(m + ends + 2 * i), start = be16(m + starts + 2 * i);
        const unsigned rangeOffset = be16(m + ranges + 2 * i);
        // With a zero range offset the glyph comes from the delta alone, so no further read needs
        // checking.
        if (start > end || rangeOffset == 0) continue;
        const unsigned lo = start > 0x20 ? start : 0x20, hi = end < 0xFF ? end : 0xFF;
        for (unsigned c = lo; c <= hi; ++c) {
            // A range offset counts in bytes from its own slot in the array. With ranges = 46, i =
            // 1, rangeOffset = 10 and the fourth character of the segment, the read is at 46 + 2 +
            // 10 + 6 = 64, so length must be at least 66.
            const std::uint32_t at = ranges + 2 * i + rangeOffset + 2 * (c - start);
            if (at + 2 > length) return false;
        }
    }
    return true;
}

// The checks of checkTrueType, in the order it makes them. Each step returns why the font
// fails it, or nothing; a later step may rely on what an earlier one found.
class FontCheck {
public:
    explicit FontCheck(const std::vector<unsigned char>& data) : d_(data.data()), size_(data.size()) {}

    // The table directory lies inside the data and holds the tables a rasteriser needs.
    std::string directory() {
        if (size_ < 12) return "too short for a font";
        if (be32(d_) != 0x00010000u && std::memcmp(d_, "true", 4) != 0) return "not a TrueType font";
        const unsigned numTables = be16(d_ + 4);
        if (numTables == 0 || 12 + size_t(numTables) * 16 > size_) return "its table directory is cut off";
        for (unsigned i = 0; i < numTables; ++i) {
            const unsigned char* rec = d_ + 12 + i * 16;
            const std::uint32_t off = be32(rec + 8), len = be32(rec + 12);
            if (off > size_ || len > size_ - off) return "a table lies past the end of the file";
            for (int k = 0; k < kTables; ++k)  // the first of a tag counts, as the rasteriser reads it
                if (!t_[k].found && std::memcmp(rec, kNames[k], 4) == 0) t_[k] = {off, len, true};
        }
        for (int k = 0; k < kTables; ++k)
            if (!t_[k].found) return std::string("no ") + kNames[k] + " table";
        return {};
    }

    // Every glyph's outline lies inside the glyph table, in order.
    std::string glyphIndex() {
        if (head().length < 54 || maxp().length < 6) return "its head or maxp table is cut off";
        glyphs_ = be16(d_ + maxp().offset + 4);
        longOffsets_ = be16(d_ + head().offset + 50) != 0;
        entry_ = longOffsets_ ? 4 : 2;
        if (glyphs_ == 0 || loca().length < (size_t(glyphs_) + 1) * entry_) return "its glyph index (loca) is cut off";
        std::uint32_t prev = 0;
        for (unsigned g = 0; g <= glyphs_; ++g) {
            const unsigned char* p = d_ + loca().offset + g * entry_;
            const std::uint32_t at = longOffsets_ ? be32(p) : std::uint32_t(be16(p)) * 2;
            if (at < prev || at > glyf().length) return "a glyph outline lies outside the glyph table";
            prev = at;
        }
        return {};
    }

    // The character map reads, and maps the basic Latin letters and digits.
    std::string characterMap() {
        if (!checkCharacterMap(d_, cmap().offset, cmap().length)) return "its character map is unreadable";
        if (!stbtt_InitFont(&info_, d_, 0)) return "its character map is unreadable";
        for (const char* c = "AZaz09"; *c; ++c)
            if (stbtt_FindGlyphIndex(&info_, *c) == 0) return std::string("it has no glyph for '") + *c + "'";
        return {};
    }

    // The font's size and box, its line height and its glyph widths are in range.
    std::string metrics() {
        const unsigned char* h = d_ + head().offset;
        upem_ = be16(h + 18);
        fontBox_[0] = s16(h + 36), fontBox_[1] = s16(h + 38), fontBox_[2] = s16(h + 40), fontBox_[3] = s16(h + 42);
        const int fx0 = fontBox_[0], fy0 = fontBox_[1], fx1 = fontBox_[2], fy1 = fontBox_[3];
        if (upem_ < 16 || upem_ > 16384 || fx0 > fx1 || fy0 > fy1 || fx0 < -4 * upem_ || fy0 < -4 * upem_ ||
            fx1 > 4 * upem_ || fy1 > 4 * upem_)
            return "its size or bounding box is out of range";
        // The GUI sizes glyphs by ascent minus descent: a tiny one blows glyphs up past any atlas.
        if (hhea().length < 36) return "its hhea table is cut off";
        const int height = s16(d_ + hhea().offset + 4) - s16(d_ + hhea().offset + 6);
        if (height < upem_ / 2 || height > 4 * upem_) return "its ascent and descent are out of range";
        const unsigned longMetrics = be16(d_ + hhea().offset + 34);
        if (longMetrics == 0 || longMetrics > glyphs_ ||
            hmtx().length < size_t(longMetrics) * 4 + size_t(glyphs_ - longMetrics) * 2)
            return "its glyph widths (hmtx) are cut off";
        return {};
    }

    // The rasteriser sizes each glyph's bitmap by the glyph's own box and follows composite
    // glyphs without a depth limit: the glyphs of Latin-1 (and the missing-glyph box) must
    // lie inside the font's box, and the parts of a composite must be real glyphs, a few
    // levels deep at most.
    std::string outlines() {
        for (int cp = 0x20; cp <= 0xFF; ++cp)
            if (!glyph(static_cast<unsigned>(stbtt_FindGlyphIndex(&info_, cp)), 0))
                return "a glyph's outline is out of range";
        return {};
    }

private:
    static constexpr int kTables = 7;
    static constexpr const char* kNames[kTables] = {"cmap", "glyf", "loca", "head", "hhea", "hmtx", "maxp"};
    const Table& cmap() const { return t_[0]; }
    const Table& glyf() const { return t_[1]; }
    const Table& loca() const { return t_[2]; }
    const Table& head() const { return t_[3]; }
    const Table& hhea() const { return t_[4]; }
    const Table& hmtx() const { return t_[5]; }
    const Table& maxp() const { return t_[6]; }

    static int s16(const unsigned char* p) { return static_cast<int>(static_cast<std::int16_t>(be16(p))); }

    // Where glyph g's outline starts and ends in the glyph table.
    void glyphAt(unsigned g, std::uint32_t& at, std::uint32_t& end) const {
        const unsigned char* p = d_ + loca().offset + g * entry_;
        at = longOffsets_ ? be32(p) : std::uint32_t(be16(p)) * 2;
        end = longOffsets_ ? be32(p + entry_) : std::uint32_t(be16(p + entry_)) * 2;
    }

    // Depth-first over a glyph and its parts; false on a bad part, a cycle or too deep.
    bool glyph(unsigned g, int depth) const {
        if (g >= glyphs_ || depth > 8) return false;
        std::uint32_t at, end;
        glyphAt(g, at, end);
        if (end == at) return true;  // an empty glyph (space)
        if (end - at < 10) return false;
        const unsigned char* gp = d_ + glyf().offset + at;
        if (s16(gp + 2) < fontBox_[0] || s16(gp + 4) < fontBox_[1] || s16(gp + 6) > fontBox_[2] ||
            s16(gp + 8) > fontBox_[3] || s16(gp + 2) > s16(gp + 6) || s16(gp + 4) > s16(gp + 8))
            return false;
        return s16(gp) >= 0 ? simpleGlyph(gp, end - at) : compositeGlyph(gp, at, end, depth);
    }

    // A simple glyph: its points end inside it, and lie inside its box.
    static bool simpleGlyph(const unsigned char* gp, std::uint32_t len) {
        const std::uint32_t contours = static_cast<std::uint32_t>(s16(gp));
        std::uint32_t pos = 10 + 2 * contours;
        if (pos + 2 > len) return false;
        std::uint32_t points = 0;
        for (std::uint32_t c = 0; c < contours; ++c) {
            const std::uint32_t endPt = be16(gp + 10 + 2 * c) + 1u;
            if (endPt <= points && c > 0) return false;
            points = endPt;
        }
        pos += 2 + be16(gp + pos);  // the instructions
        std::vector<unsigned char> flags;
        flags.reserve(points);
        while (flags.size() < points) {
            if (pos >= len) return false;
            const unsigned char flag = gp[pos++];
            std::uint32_t times = 1;
            if (flag & 8) {
                if (pos >= len) return false;
                times += gp[pos++];
            }
            for (std::uint32_t k = 0; k < times && flags.size() < points; ++k) flags.push_back(flag);
        }
        // A contour of one off-curve point makes the rasteriser read past its points.
        for (std::uint32_t c = 0, first = 0; c < contours; ++c) {
            const std::uint32_t last = be16(gp + 10 + 2 * c);
            if (last == first && !(flags[first] & 1)) return false;
            first = last + 1;
        }
        // Every point, control points too, inside the glyph's box: the rasteriser's bitmap
        // is that box, and an edge outside it trips an assertion there.
        const int box[4] = {s16(gp + 2), s16(gp + 4), s16(gp + 6), s16(gp + 8)};
        for (int axis = 0; axis < 2; ++axis) {
            const unsigned shortBit = axis ? 4 : 2, sameBit = axis ? 32 : 16;
            int v = 0;
            for (const unsigned char flag : flags) {
                if (flag & shortBit) {
                    if (pos + 1 > len) return false;
                    v += (flag & sameBit) ? gp[pos] : -gp[pos];
                    pos += 1;
                } else if (!(flag & sameBit)) {
                    if (pos + 2 > len) return false;
                    v += s16(gp + pos);
                    pos += 2;
                }
                if (v < box[axis] || v > box[axis + 2]) return false;
            }
        }
        return true;
    }

    // A composite glyph: each part a real glyph, moved (not scaled) so that it stays
    // inside the whole glyph's box.
    bool compositeGlyph(const unsigned char* gp, std::uint32_t at, std::uint32_t end, int depth) const {
        const int box[4] = {s16(gp + 2), s16(gp + 4), s16(gp + 6), s16(gp + 8)};
        const unsigned char* table = d_ + glyf().offset;
        std::uint32_t pos = at + 10;
        for (int part = 0;; ++part) {
            if (part > 64 || pos + 4 > end) return false;
            const unsigned flags = be16(table + pos);
            if (!(flags & 2)) return false;  // parts placed by matching points: the rasteriser aborts on them
            const unsigned child = be16(table + pos + 2);
            if (pos + 4 + ((flags & 1) ? 4 : 2) > end) return false;
            const unsigned char* args = table + pos + 4;
            const int dx = (flags & 1) ? s16(args) : static_cast<signed char>(args[0]);
            const int dy = (flags & 1) ? s16(args + 2) : static_cast<signed char>(args[1]);
            if (flags & (8 | 0x40 | 0x80)) return false;
            if (!glyph(child, depth + 1)) return false;
            std::uint32_t partAt, partEnd;
            glyphAt(child, partAt, partEnd);
            if (partEnd > partAt) {
                const unsigned char* pp = table + partAt;
                if (s16(pp + 2) + dx < box[0] || s16(pp + 4) + dy < box[1] || s16(pp + 6) + dx > box[2] ||
                    s16(pp + 8) + dy > box[3])
                    return false;
            }
            pos += 4 + ((flags & 1) ? 4 : 2);
            if (flags & 8) pos += 2;
            else if (flags & 0x40) pos += 4;
            else if (flags & 0x80) pos += 8;
            if (!(flags & 0x20)) return true;  // no more components
        }
    }

    const unsigned char* d_;
    size_t size_;
    Table t_[kTables];
    unsigned glyphs_ = 0;
    bool longOffsets_ = false;
    size_t entry_ = 2;
    int upem_ = 0;
    int fontBox_[4] = {0, 0, 0, 0};
    stbtt_fontinfo info_{};
};

}  // namespace

bool checkTrueType(const std::vector<unsigned char>& data, std::string& why) {
    FontCheck font(data);
    std::string fault = font.directory();
    if (fault.empty()) fault = font.glyphIndex();
    if (fault.empty()) fault = font.characterMap();
    if (fault.empty()) fault = font.metrics();
    if (fault.empty()) fault = font.outlines();
    if (fault.empty()) return true;
    why = fault;
    return false;
}

bool loadFontFile(const std::string& path, std::vector<unsigned char>& data, std::string& error) {
    data.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot open the GUI font " + path;
        return false;
    }
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    // A read error ends the loop just as the end of the file does, so the checks judge whatever
    // bytes arrived.
    std::fclose(f);
    std::string why;
    if (!checkTrueType(data, why)) {
        error = "the GUI font " + path + " is broken (" + why + ")";
        // The rejected bytes are dropped so that the caller cannot pass them on.
        data.clear();
        return false;
    }
    return true;
}

}  // namespace ot
