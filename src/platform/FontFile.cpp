/*
 * Reads a font file whole into memory and walks its tables byte by byte before the GUI hands them
 * to the rasteriser. loadFontFile fills the buffer and passes it to checkTrueType, which stops at
 * the first fault and gives its reason in a string. The checks run in a fixed order, because each
 * one reads at offsets that an earlier one has bounded: directory, table sizes, glyph index,
 * character map, metrics, then the outlines. stb_truetype is called only once the character map
 * has passed. On failure the caller gets an empty buffer.
 */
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

}  // namespace

bool checkTrueType(const std::vector<unsigned char>& data, std::string& why) {
    const size_t size = data.size();
    const unsigned char* d = data.data();
    if (size < 12) {
        why = "too short for a font";
        return false;
    }
    const std::uint32_t tag = be32(d);
    if (tag != 0x00010000u && std::memcmp(d, "true", 4) != 0) {
        why = "not a TrueType font";
        return false;
    }
    const unsigned numTables = be16(d + 4);
    if (numTables == 0 || 12 + size_t(numTables) * 16 > size) {
        why = "its table directory is cut off";
        return false;
    }
    // The order matters: the code below picks tables by index, such as t[1] for glyf and t[6] for
    // maxp.
    const char* names[] = {"cmap", "glyf", "loca", "head", "hhea", "hmtx", "maxp"};
    Table t[7];
    for (unsigned i = 0; i < numTables; ++i) {
        const unsigned char* rec = d + 12 + i * 16;
        const std::uint32_t off = be32(rec + 8), len = be32(rec + 12);
        // Written as a subtraction because off + len can wrap in 32 bits: 0xFFFFFFF0 + 0x20 gives
        // 0x10, which would pass.
        if (off > size || len > size - off) {
            why = "a table lies past the end of the file";
            return false;
        }
        for (int k = 0; k < 7; ++k)  // the first of a tag counts, as the rasteriser reads it
            if (!t[k].found && std::memcmp(rec, names[k], 4) == 0) t[k] = {off, len, true};
    }
    for (int k = 0; k < 7; ++k)
        if (!t[k].found) {
            why = std::string("no ") + names[k] + " table";
            return false;
        }
    const Table &glyf = t[1], &loca = t[2], &head = t[3], &maxp = t[6];
    if (head.length < 54 || maxp.length < 6) {
        why = "its head or maxp table is cut off";
        return false;
    }
    const unsigned glyphs = be16(d + maxp.offset + 4);
    const bool longOffsets = be16(d + head.offset + 50) != 0;
    const size_t entry = longOffsets ? 4 : 2;
    // The index holds one entry more than there are glyphs, since a glyph ends where the next
    // begins. Three glyphs with short offsets need 8 bytes.
    if (glyphs == 0 || loca.length < (size_t(glyphs) + 1) * entry) {
        why = "its glyph index (loca) is cut off";
        return false;
    }
    std::uint32_t prev = 0;
    for (unsigned g = 0; g <= glyphs; ++g) {
        const unsigned char* p = d + loca.offset + g * entry;
        const std::uint32_t at = longOffsets ? be32(p) : std::uint32_t(be16(p)) * 2;
        // Offsets may repeat (an empty glyph) but never fall, so the later end - at cannot wrap.
        // Short offsets are stored halved: 50 means byte 100.
        if (at < prev || at > glyf.length) {
            why = "a glyph outline lies outside the glyph table";
            return false;
        }
        prev = at;
    }
    if (!checkCharacterMap(d, t[0].offset, t[0].length)) {
        why = "its character map is unreadable";
        return false;
    }
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, d, 0)) {
        why = "its character map is unreadable";
        return false;
    }
    // Glyph 0 is the missing-glyph box, so an index of 0 means the character is not mapped.
    for (const char* c = "AZaz09"; *c; ++c)
        if (stbtt_FindGlyphIndex(&info, *c) == 0) {
            why = std::string("it has no glyph for '") + *c + "'";
            return false;
        }
    // The rasteriser sizes each glyph's bitmap by the glyph's own box and follows composite
    // glyphs without a depth limit: boxes must lie inside the font's box, and the parts of
    // a composite must be real glyphs, a few levels deep at most.
    const unsigned char* h = d + head.offset;
    const int upem = be16(h + 18);
    const auto s16 = [](const unsigned char* p) { return static_cast<int>(static_cast<std::int16_t>(be16(p))); };
    const int fx0 = s16(h + 36), fy0 = s16(h + 38), fx1 = s16(h + 40), fy1 = s16(h + 42);
    if (upem < 16 || upem > 16384 || fx0 > fx1 || fy0 > fy1 || fx0 < -4 * upem || fy0 < -4 * upem || fx1 > 4 * upem ||
        fy1 > 4 * upem) {
        why = "its size or bounding box is out of range";
        return false;
    }
    // The GUI sizes glyphs by ascent minus descent: a tiny one blows glyphs up past any atlas.
    const Table& hhea = t[4];
    if (hhea.length < 36) {
        why = "its hhea table is cut off";
        return false;
    }
    // Descent is normally negative: 800 - (-200) = 1000. With 1000 units per em, heights from 500
    // to 4000 pass.
    const int height = s16(d + hhea.offset + 4) - s16(d + hhea.offset + 6);
    if (height < upem / 2 || height > 4 * upem) {
        why = "its ascent and descent are out of range";
        return false;
    }
    const unsigned longMetrics = be16(d + hhea.offset + 34);
    // The first longMetrics glyphs take 4 bytes each and the rest 2, so 100 glyphs with 10 long
    // ones need 40 + 180 = 220. Testing longMetrics > glyphs first keeps the subtraction from
    // wrapping.
    if (longMetrics == 0 || longMetrics > glyphs ||
        t[5].length < size_t(longMetrics) * 4 + size_t(glyphs - longMetrics) * 2) {
        why = "its glyph widths (hmtx) are cut off";
        return false;
    }
    // Needs g < glyphs, because it also reads the following entry for the end.
    const auto glyphAt = [&](unsigned g, std::uint32_t& at, std::uint32_t& end) {
        const unsigned char* p = d + loca.offset + g * entry;
        at = longOffsets ? be32(p) : std::uint32_t(be16(p)) * 2;
        end = longOffsets ? be32(p + entry) : std::uint32_t(be16(p + entry)) * 2;
    };
    // Depth-first over a glyph and its parts; false on a bad part, a cycle or too deep.
    bool good = true;
    // The lambda takes itself as a parameter so that it can recurse. Failure travels through the
    // shared good flag, which callers test after each call. A cycle is not tracked: it just
    // deepens until the depth limit stops it.
    const auto visit = [&](auto& self, unsigned g, int depth) -> void {
        if (!good) return;
        if (g >= glyphs || depth > 8) {
            good = false;
            return;
        }
        std::uint32_t at, end;
        glyphAt(g, at, end);
        if (end == at) return;  // an empty glyph (space)
        // The contour count and the four box corners fill the first 10 bytes, read just below.
        if (end - at < 10) {
            good = false;
            return;
        }
        const unsigned char* gp = d + glyf.offset + at;
        if (s16(gp + 2) < fx0 || s16(gp + 4) < fy0 || s16(gp + 6) > fx1 || s16(gp + 8) > fy1 ||
            s16(gp + 2) > s16(gp + 6) || s16(gp + 4) > s16(gp + 8)) {
            good = false;
            return;
        }
        if (s16(gp) >= 0) {  // a simple glyph: its points must end inside it
            const std::uint32_t len = end - at, contours = static_cast<std::uint32_t>(s16(gp));
            std::uint32_t pos = 10 + 2 * contours;
            if (pos + 2 > len) {
                good = false;
                return;
            }
            std::uint32_t points = 0;
            for (std::uint32_t c = 0; c < contours; ++c) {
                // The file stores the index of a contour's last point, so adding 1 gives the
                // running point count. It must grow with each contour, or a contour would have no
                // points.
                const std::uint32_t endPt = be16(gp + 10 + 2 * c) + 1u;
                if (endPt <= points && c > 0) {
                    good = false;
                    return;
                }
                points = endPt;
            }
            // This can land past the glyph's end. The loops below test pos before each read.
            pos += 2 + be16(gp + pos);  // the instructions
            std::vector<unsigned char> flags;
            flags.reserve(points);
            while (flags.size() < points) {
                if (pos >= len) {
                    good = false;
                    return;
                }
                const unsigned char flag = gp[pos++];
                std::uint32_t times = 1;
                // Bit 8 says that the next byte counts extra repeats: a 3 there makes four points
                // share this flag.
                if (flag & 8) {
                    if (pos >= len) {
                        good = false;
                        return;
                    }
                    times += gp[pos++];
                }
                for (std::uint32_t k = 0; k < times && flags.size() < points; ++k) flags.push_back(flag);
            }
            // A contour of one off-curve point makes the rasteriser read past its points.
            for (std::uint32_t c = 0, first = 0; c < contours; ++c) {
                const std::uint32_t last = be16(gp + 10 + 2 * c);
                if (last == first && !(flags[first] & 1)) return void(good = false);
                first = last + 1;
            }
            // Every point, control points too, inside the glyph's box: the rasteriser's
            // bitmap is that box, and an edge outside it trips an assertion there.
            const int box[4] = {s16(gp + 2), s16(gp + 4), s16(gp + 6), s16(gp + 8)};
            // All x deltas come before all y deltas, so pos carries on from one axis to the next.
            for (int axis = 0; axis < 2 && good; ++axis) {
                const unsigned shortBit = axis ? 4 : 2, sameBit = axis ? 32 : 16;
                int v = 0;
                for (const unsigned char flag : flags) {
                    // For a one-byte delta the same bit is its sign. Without the short bit, it
                    // means the coordinate is unchanged and takes no bytes.
                    if (flag & shortBit) {
                        if (pos + 1 > len) return void(good = false);
                        v += (flag & sameBit) ? gp[pos] : -gp[pos];
                        pos += 1;
                    } else if (!(flag & sameBit)) {
                        if (pos + 2 > len) return void(good = false);
                        v += s16(gp + pos);
                        pos += 2;
                    }
                    if (v < box[axis] || v > box[axis + 2]) return void(good = false);
                }
            }
            return;
        }
        const int box[4] = {s16(gp + 2), s16(gp + 4), s16(gp + 6), s16(gp + 8)};
        // Here pos counts from the start of the glyph table, not from the glyph as in the simple
        // case, so it is compared with end.
        std::uint32_t pos = at + 10;
        for (int part = 0;; ++part) {
            if (part > 64 || pos + 4 > end) {
                good = false;
                return;
            }
            const unsigned flags = be16(d + glyf.offset + pos);
            if (!(flags & 2)) {  // parts placed by matching points: the rasteriser aborts on them
                good = false;
                return;
            }
            const unsigned child = be16(d + glyf.offset + pos + 2);
            if (pos + 4 + ((flags & 1) ? 4 : 2) > end) return void(good = false);
            const unsigned char* args = d + glyf.offset + pos + 4;
            const int dx = (flags & 1) ? s16(args) : static_cast<signed char>(args[0]);
            const int dy = (flags & 1) ? s16(args + 2) : static_cast<signed char>(args[1]);
            // A part moved (not scaled) so that it stays inside the whole glyph's box.
            if (flags & (8 | 0x40 | 0x80)) return void(good = false);
            // The part is checked first: this proves that its index is valid and its header
            // complete before its box is read below.
            self(self, child, depth + 1);
            if (!good) return;
            std::uint32_t partAt, partEnd;
            glyphAt(child, partAt, partEnd);
            if (partEnd > partAt) {
                const unsigned char* pp = d + glyf.offset + partAt;
                // With dx = 100, a part reaching to x = 500 fits a box that ends at 600, and one
                // reaching to 550 does not.
                if (s16(pp + 2) + dx < box[0] || s16(pp + 4) + dy < box[1] || s16(pp + 6) + dx > box[2] ||
                    s16(pp + 8) + dy > box[3])
                    return void(good = false);
            }
            pos += 4 + ((flags & 1) ? 4 : 2);
            if (flags & 8) pos += 2;
            else if (flags & 0x40) pos += 4;
            else if (flags & 0x80) pos += 8;
            if (!(flags & 0x20)) break;  // no more components
        }
    };
    // Only the glyphs for these characters and the parts they use are walked. Unmapped characters
    // give glyph 0, so they test the missing-glyph box.
    for (int cp = 0x20; cp <= 0xFF && good; ++cp)
        visit(visit, static_cast<unsigned>(stbtt_FindGlyphIndex(&info, cp)), 0);  // 0: the missing-glyph box
    if (!good) {
        why = "a glyph's outline is out of range";
        return false;
    }
    return true;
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
