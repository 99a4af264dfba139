/*
 * Turns a TrueType file into a baked glyph atlas with metrics, and measures UTF-8 text with it.
 * The bytes are read, checked table by table and hashed once; a bake then tries a cached atlas
 * named by that hash and the pixel size, and otherwise packs the glyphs and writes the cache. The
 * check has to come before stb_truetype sees the bytes. A font holds on to its file, because stb's
 * info points into those bytes and kerning reads them later.
 */
#include "engine/render/Font.h"

#include "engine/core/Hash.h"
#include "engine/core/UserCache.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "engine/content/ContentError.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>

namespace engine {
namespace {

// Code points 32 to 255 get a glyph. The count has to agree with the length of Font's _glyphs,
// since ReadAtlas copies sizeof(_glyphs) bytes out of an array of kCount.
constexpr uint32_t kFirst = 32;
constexpr uint32_t kCount = 256 - 32;

bool InRange(uint32_t cp) { return cp >= kFirst && cp < kFirst + kCount; }

// The glyph reader trusts every offset in the file, so everything it reads is
// checked first: the table directory, the tables it needs and the parts of
// them it walks (glyph outlines, the character map, kerning pairs).
class TrueTypeCheck {
public:
    TrueTypeCheck(const std::vector<uint8_t>& data, const std::string& name) : _d(data), _name(name) {}

    // The order matters: head gives the width of loca entries, and maxp the glyph count that sizes
    // hmtx and loca and bounds the parts of composites. The kern table is looked at only without a
    // GPOS table, the same preference stb has when it kerns.
    void Run() {
        Directory();
        const Table head = Need("head", 54), maxp = Need("maxp", 6), hhea = Need("hhea", 36);
        const int locFormat = S16(head.offset + 50);
        if (locFormat != 0 && locFormat != 1)
            Fail("/head/indexToLocFormat", "expected 0 or 1, found " + std::to_string(locFormat));
        _glyphs = U16(maxp.offset + 4);
        if (_glyphs == 0) Fail("/maxp/numGlyphs", "expected at least one glyph");
        // stb divides the pixel height by this difference to get the scale, so zero would give no
        // finite scale and a negative one would flip the glyphs.
        if (S16(hhea.offset + 4) - S16(hhea.offset + 6) <= 0) Fail("/hhea", "expected an ascent above the descent");
        const uint32_t longMetrics = U16(hhea.offset + 34);
        if (longMetrics == 0 || longMetrics > _glyphs)
            Fail("/hhea/numberOfHMetrics",
                 "expected 1 to " + std::to_string(_glyphs) + ", found " + std::to_string(longMetrics));
        // The first longMetrics glyphs have an advance and a bearing, 4 bytes; the rest have a
        // bearing of 2 bytes. With 100 glyphs and 90 long metrics that is 360 + 20 = 380 bytes.
        Need("hmtx", 4ull * longMetrics + 2ull * (_glyphs - longMetrics));
        Glyphs(Need("loca", (_glyphs + 1ull) * (locFormat ? 4 : 2)), Need("glyf", 0), locFormat);
        CharacterMap(Need("cmap", 4));
        if (auto* gpos = Find("GPOS"))
            Positioning(*gpos);
        else if (auto* kern = Find("kern"))
            Kerning(*kern);
    }

    uint32_t GlyphCount() const { return _glyphs; }

private:
    struct Table {
        uint32_t offset = 0, length = 0;
        // Summed in 64 bits, so an offset and length near the 32-bit limit cannot wrap to a small
        // end.
        uint64_t End() const { return uint64_t(offset) + length; }
    };

    [[noreturn]] void Fail(const std::string& where, const std::string& expected) const {
        throw ContentError(_name, where, expected);
    }
    // Positions and sizes are 64-bit sums of 16 and 32-bit fields, so at + size does not wrap.
    // Directory has already placed the tables inside the file, so lying inside a table means lying
    // inside the data.
    void Within(uint64_t at, uint64_t size, const Table& t, const std::string& where) const {
        if (at < t.offset || at + size > t.End()) Fail(where, "expected data inside the table, found it cut short");
    }
    // Gives 0 past the end of the data, so a field may be read before its range is checked. Direct
    // reads of _d have no such guard and need a Within first.
    uint32_t U16(uint64_t at) const { return at + 2 <= _d.size() ? uint32_t(_d[at] << 8 | _d[at + 1]) : 0; }
    int S16(uint64_t at) const { return static_cast<int16_t>(U16(at)); }
    uint32_t U32(uint64_t at) const { return U16(at) << 16 | U16(at + 2); }

    void Directory() {
        if (_d.size() < 12) Fail("/", "expected a TrueType font, found " + std::to_string(_d.size()) + " bytes");
        const uint32_t version = U32(0);
        if (version != 0x00010000 && version != 0x74727565)
            Fail("/", "expected a TrueType font with glyph outlines (not a collection or CFF outlines)");
        const uint32_t count = U16(4);
        // Has to precede the loop, because the tag is read through a raw pointer without U16's
        // guard.
        if (12ull + 16ull * count > _d.size())
            Fail("/", "expected " + std::to_string(count) + " table records inside the file");
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t r = 12ull + 16ull * i;
            std::string tag(reinterpret_cast<const char*>(_d.data() + r), 4);
            Table t{U32(r + 8), U32(r + 12)};
            if (t.End() > _d.size())
                Fail("/tables/" + std::to_string(i),
                     "expected table \"" + tag + "\" inside the file's " + std::to_string(_d.size()) + " bytes");
            _tables.emplace(tag, t);  // the reader takes the first of a tag, as here
        }
    }
    const Table* Find(const std::string& tag) const {
        auto it = _tables.find(tag);
        return it == _tables.end() ? nullptr : &it->second;
    }
    // Presence and least size in one step, so that callers can read the table's fixed fields at
    // once. A size of 0 asks for presence alone.
    Table Need(const std::string& tag, uint64_t size) const {
        auto* t = Find(tag);
        if (!t) Fail("/", "expected a \"" + tag + "\" table");
        if (t->length < size)
            Fail("/" + tag, "expected at least " + std::to_string(size) + " bytes, found " + std::to_string(t->length));
        return *t;
    }

    // Works in three passes: the loca offsets, which cut glyf into one slice per glyph; then the
    // data of the glyphs that are not empty; then the composites, whose reach depends on the
    // extents the second pass found.
    void Glyphs(const Table& loca, const Table& glyf, int locFormat) {
        std::vector<uint64_t> at(_glyphs + 1);
        for (uint32_t g = 0; g <= _glyphs; ++g) {
            // Short entries hold half the byte offset, so a stored 50 means byte 100; long ones
            // hold it directly. There is one entry more than there are glyphs, marking the end of
            // the last.
            at[g] = locFormat ? U32(loca.offset + 4ull * g) : 2ull * U16(loca.offset + 2ull * g);
            if ((g > 0 && at[g] < at[g - 1]) || at[g] > glyf.length)
                Fail("/loca/" + std::to_string(g), "expected glyph offsets in order inside the glyf table");
        }
        std::vector<std::vector<Part>> parts(_glyphs);
        std::vector<double> extent(_glyphs, 0);  // the largest coordinate an outline reaches
        for (uint32_t g = 0; g < _glyphs; ++g) {
            // Equal neighbours mean a glyph without an outline, such as a space. It has no header
            // to check and keeps extent 0 and no parts.
            if (at[g] == at[g + 1]) continue;
            Table t{static_cast<uint32_t>(glyf.offset + at[g]), static_cast<uint32_t>(at[g + 1] - at[g])};
            const std::string where = "/glyf/" + std::to_string(g);
            Within(t.offset, 10, t, where);
            const int contours = S16(t.offset);
            // The bitmap of a glyph is sized from this box.
            if (S16(t.offset + 2) > S16(t.offset + 6) || S16(t.offset + 4) > S16(t.offset + 8))
                Fail(where, "expected a glyph box with its minimum below its maximum");
            // A positive count is a simple outline and a negative one a composite. Zero has no
            // points to read, so the extent stays 0.
            if (contours > 0)
                extent[g] = Outline(t, contours, where);
            else if (contours < 0)
                parts[g] = Composite(t, where);
        }
        // Composite glyphs are drawn by recursion: no cycles, a bounded number of
        // parts, and placed parts whose coordinates still fit the reader's 16 bits.
        std::vector<int> state(_glyphs, 0);
        std::vector<uint64_t> total(_glyphs, 0);
        // Walks the parts depth first. State 0 is not visited, 1 is on the current path and 2 is
        // finished, so meeting a 1 again means a cycle. A finished glyph answers from total, so
        // parts shared by many composites are not walked again.
        std::function<uint64_t(uint32_t, int)> visit = [&](uint32_t g, int depth) -> uint64_t {
            if (state[g] == 2) return total[g];
            const std::string where = "/glyf/" + std::to_string(g);
            if (state[g] == 1 || depth > 8) Fail(where, "expected composite glyphs without cycles, at most 8 deep");
            state[g] = 1;
            // Counts the glyph itself and its parts with repeats: a composite of two simple glyphs
            // comes to 1 + 1 + 1 = 3.
            uint64_t sum = 1;
            for (const Part& part : parts[g]) {
                sum += visit(part.glyph, depth + 1);
                // Read after the visit, which has by then folded the part's own parts into its
                // extent.
                const double e = extent[part.glyph];
                // stb multiplies the placed point, offset included, by the length of the matrix
                // row, and this follows it. With a and d 0.5, b and c 0, an extent of 1000 and dx
                // 100, x is 0.5 * (0.5 * 1000 + 100) = 300. Absolute values make it an upper bound
                // whatever the signs.
                const double m = std::sqrt(part.a * part.a + part.b * part.b),
                             n = std::sqrt(part.c * part.c + part.d * part.d);
                const double x = m * ((std::fabs(part.a) + std::fabs(part.c)) * e + std::fabs(part.dx));
                const double y = n * ((std::fabs(part.b) + std::fabs(part.d)) * e + std::fabs(part.dy));
                if (std::max(x, y) > 32767) Fail(where, "expected composite parts placed within 16-bit coordinates");
                extent[g] = std::max({extent[g], x, y});
            }
            if (sum > 4096) Fail(where, "expected composite glyphs of at most 4096 parts");
            state[g] = 2;
            return total[g] = sum;
        };
        for (uint32_t g = 0; g < _glyphs; ++g) visit(g, 0);
    }

    // One placed part of a composite: a 2x2 matrix and an offset. The defaults leave the part
    // unscaled, for records that carry no matrix.
    struct Part {
        uint32_t glyph;
        double a = 1, b = 0, c = 0, d = 1, dx = 0, dy = 0;
    };

    // Checks a simple glyph; returns the largest coordinate it reaches, as the reader stores it.
    double Outline(const Table& t, int contours, const std::string& where) const {
        uint64_t p = t.offset + 10;
        // Covers the contour end array and the 2-byte instruction length behind it.
        Within(p, 2ull * contours + 2, t, where);
        // The last contour's end is the index of the last point. Ends of 3 and 7 give 8 points,
        // with contours starting at 0 and 4.
        const uint32_t points = U16(p + 2ull * (contours - 1)) + 1;
        std::vector<uint32_t> starts{0};
        for (int c = 0; c + 1 < contours; ++c) {
            const uint32_t end = U16(p + 2ull * c), next = U16(p + 2ull * (c + 1));
            // Increasing ends also keep every start below the point count, which the lookups in
            // flags further down depend on.
            if (next <= end) Fail(where, "expected contour ends in increasing order");
            starts.push_back(end + 1);
        }
        p += 2ull * contours;
        // A length that leads past the glyph is caught by the Within in the flag loop, which runs
        // at least once because points is at least 1.
        p += 2 + U16(p);  // instructions
        std::vector<uint8_t> flags(points);
        for (uint32_t i = 0; i < points;) {
            Within(p, 1, t, where);
            const uint8_t f = _d[p++];
            uint32_t repeat = 1;
            // Bit 8 says that a count of further copies follows: a count of 3 makes the flag cover
            // four points. A run longer than the points left is cut by the loop below.
            if (f & 8) {
                Within(p, 1, t, where);
                repeat += _d[p++];
            }
            for (uint32_t k = 0; k < repeat && i < points; ++k) flags[i++] = f;
        }
        // A contour that starts off the curve is closed through its next point.
        for (uint32_t start : starts)
            if (!(flags[start] & 1) && start + 1 >= points)
                Fail(where, "expected a contour starting off the curve to have a point after it");
        // A coordinate takes 1 byte when its short bit is set, none when it repeats the last value
        // and 2 otherwise. For x, flags 2, 16 and 0 need 1 + 0 + 2 = 3 bytes. Checking the sum
        // once covers the unguarded reads in the loop below.
        uint64_t coordinates = 0;
        for (uint8_t f : flags) coordinates += (f & 2) ? 1 : (f & 16) ? 0 : 2;  // x
        for (uint8_t f : flags) coordinates += (f & 4) ? 1 : (f & 32) ? 0 : 2;  // y
        Within(p, coordinates, t, where);
        double largest = 0;
        for (int axis = 0; axis < 2; ++axis) {
            const uint8_t shortBit = axis ? 4 : 2, sameBit = axis ? 32 : 16;
            // Coordinates are stored as differences, so the running value restarts for y, while p
            // simply goes on from the x data into the y data.
            int32_t v = 0;
            for (uint8_t f : flags) {
                if (f & shortBit) {
                    // For a short coordinate the same-value bit holds the sign instead: set means
                    // plus.
                    v += (f & sameBit) ? _d[p] : -int32_t(_d[p]);
                    ++p;
                } else if (!(f & sameBit)) {
                    v += static_cast<int16_t>(U16(p));
                    p += 2;
                }
                // Wrapping at each step gives the same result as wrapping the running sum, and
                // keeps v small however many points there are. A sum of 32769 becomes -32767.
                v = static_cast<int16_t>(v);
                largest = std::max(largest, std::fabs(double(v)));
            }
        }
        return largest;
    }

    // Reads the chain of variable-length part records. Each is at least 6 bytes, so a chain whose
    // last record still claims a successor ends at the Within for its header.
    std::vector<Part> Composite(const Table& t, const std::string& where) const {
        std::vector<Part> parts;
        uint64_t p = t.offset + 10;
        for (bool more = true; more;) {
            Within(p, 4, t, where);
            const uint32_t flags = U16(p), glyph = U16(p + 2);
            p += 4;
            // Without this flag the two arguments are point numbers, from which no offset can be
            // read here.
            if (!(flags & 2)) Fail(where, "expected composite parts placed by offsets, not by matching points");
            if (glyph >= _glyphs)
                Fail(where, "expected composite parts naming glyphs below " + std::to_string(_glyphs));
            Part part{glyph};
            // Flag 1 selects 16-bit offsets; without it they are signed bytes.
            Within(p, (flags & 1) ? 4 : 2, t, where);
            if (flags & 1) {
                part.dx = S16(p), part.dy = S16(p + 2);
                p += 4;
            } else {
                part.dx = static_cast<int8_t>(_d[p]), part.dy = static_cast<int8_t>(_d[p + 1]);
                p += 2;
            }
            // Fixed point with 14 fraction bits: 16384 is 1.0 and 8192 is 0.5.
            auto f2dot14 = [&](uint64_t at) { return S16(at) / 16384.0; };
            // The flags are tested in the same order here as in the reads below, so when several
            // are set the size checked is the size read.
            Within(p, (flags & 8) ? 2 : (flags & 64) ? 4 : (flags & 128) ? 8 : 0, t, where);
            if (flags & 8) {
                part.a = part.d = f2dot14(p);
                p += 2;
            } else if (flags & 64) {
                part.a = f2dot14(p), part.d = f2dot14(p + 2);
                p += 4;
            } else if (flags & 128) {
                part.a = f2dot14(p), part.b = f2dot14(p + 2), part.c = f2dot14(p + 4), part.d = f2dot14(p + 6);
                p += 8;
            }
            parts.push_back(part);
            more = flags & 32;
        }
        return parts;
    }

    // Checks each subtable the reader could choose instead of predicting its choice. Subtables of
    // other platforms are passed over, and a font with no candidate at all is refused.
    void CharacterMap(const Table& cmap) const {
        const uint32_t count = U16(cmap.offset + 2);
        Within(cmap.offset, 4ull + 8ull * count, cmap, "/cmap");
        bool found = false;
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t r = cmap.offset + 4ull + 8ull * i;
            const uint32_t platform = U16(r), encoding = U16(r + 2);
            // The subtables the reader may pick: Unicode, or Windows Unicode.
            if (platform != 0 && !(platform == 3 && (encoding == 1 || encoding == 10))) continue;
            found = true;
            const uint64_t at = cmap.offset + uint64_t(U32(r + 4));
            const std::string where = "/cmap/" + std::to_string(i);
            Within(at, 4, cmap, where);
            const uint32_t format = U16(at);
            if (format == 0) {
                // A 6-byte header, then one glyph byte for each of 256 codes.
                Within(at, 6 + 256, cmap, where);
            } else if (format == 6) {
                Within(at, 10, cmap, where);
                Within(at, 10 + 2ull * U16(at + 8), cmap, where);
            } else if (format == 4) {
                MapFormat4(cmap, at, where);
            } else if (format == 12 || format == 13) {
                Within(at, 16, cmap, where);
                // The 64-bit factor matters: 400 million groups of 12 bytes would wrap in 32 bits
                // and look small.
                Within(at, 16 + 12ull * U32(at + 12), cmap, where);
            } else {
                Fail(where,
                     "expected a character map of format 0, 4, 6, 12 or 13, found format " + std::to_string(format));
            }
        }
        if (!found) Fail("/cmap", "expected a Unicode character map");
    }

    void MapFormat4(const Table& cmap, uint64_t at, const std::string& where) const {
        Within(at, 14, cmap, where);
        const uint64_t length = U16(at + 2);
        Table t{static_cast<uint32_t>(at), static_cast<uint32_t>(length)};
        // The table built above uses the subtable's own length, so this has to pass before t can
        // serve as a bound.
        Within(at, length, cmap, where);
        // The file stores twice the segment count.
        const uint32_t segments = U16(at + 6) / 2;
        if (segments == 0) Fail(where, "expected at least one segment");
        // 14 bytes of header, four arrays of 2 bytes per segment and a 2-byte pad after the first
        // of them.
        Within(at, 16 + 8ull * segments, t, where);
        // The reader's binary search is only bounded when these hold as the format defines them.
        uint32_t range = 1, selector = 0;
        while (range * 2 <= segments) range *= 2, ++selector;
        // For 5 segments, range is 4 and selector 2, so the fields have to be 8, 2 and 10 - 8 = 2.
        if (U16(at + 8) != 2 * range || U16(at + 10) != selector || U16(at + 12) != 2 * segments - 2 * range)
            Fail(where, "expected searchRange, entrySelector and rangeShift that fit the segment count");
        // The extra 2 skips the pad behind the end codes, and 4 bytes per segment skip the start
        // codes and the deltas.
        const uint64_t ends = at + 14, starts = ends + 2ull * segments + 2, ranges = starts + 4ull * segments;
        for (uint32_t s = 0; s < segments; ++s) {
            const uint32_t end = U16(ends + 2ull * s), start = U16(starts + 2ull * s), offset = U16(ranges + 2ull * s);
            // Offset 0 means the glyph is computed from the delta, with no array to read; a
            // segment whose start is above its end matches no code.
            if (offset == 0 || start > end) continue;
            // The offset counts from its own entry, and the code end reads farthest. For codes 65
            // to 90 with offset 10, that is 10 + 50 bytes past the entry.
            Within(ranges + 2ull * s + offset + 2ull * (end - start), 2, t, where);
        }
    }

    void Kerning(const Table& kern) const {
        Within(kern.offset, 18, kern, "/kern");
        if (U16(kern.offset + 2) < 1 || U16(kern.offset + 8) != 1) return;  // not read
        // 4 bytes of table header and 14 of subtable header come first, then 6 bytes per pair: two
        // glyphs and a value.
        Within(kern.offset + 18, 6ull * U16(kern.offset + 10), kern, "/kern");
    }

    // The reader's pair-positioning lookups: offsets, coverage and class tables.
    void Positioning(const Table& gpos) const {
        const std::string where = "/GPOS";
        Within(gpos.offset, 10, gpos, where);
        if (U16(gpos.offset) != 1 || U16(gpos.offset + 2) != 0) return;  // not read
        const uint64_t list = gpos.offset + uint64_t(U16(gpos.offset + 8));
        Within(list, 2, gpos, where);
        const uint32_t lookups = U16(list);
        Within(list, 2 + 2ull * lookups, gpos, where);
        for (uint32_t i = 0; i < lookups; ++i) {
            // Each level's offsets count from that level's own start: lookups from the list,
            // subtables from their lookup, and coverage and class tables from their subtable.
            const uint64_t lookup = list + U16(list + 2 + 2ull * i);
            Within(lookup, 6, gpos, where);
            // Type 2 is pair adjustment, the kind that holds kerning.
            if (U16(lookup) != 2) continue;
            const uint32_t subtables = U16(lookup + 4);
            Within(lookup, 6 + 2ull * subtables, gpos, where);
            for (uint32_t k = 0; k < subtables; ++k) PairSubtable(gpos, lookup + U16(lookup + 6 + 2ull * k), where);
        }
    }

    void PairSubtable(const Table& gpos, uint64_t table, const std::string& where) const {
        Within(table, 8, gpos, where);
        const int64_t maxCoverage = Coverage(gpos, table + U16(table + 2), where);
        const uint32_t format = U16(table), first = U16(table + 4), second = U16(table + 6);
        // Value format 4 for the first glyph and none for the second means one 2-byte advance per
        // pair. The record sizes below rest on that.
        if (maxCoverage < 0 || first != 4 || second != 0) return;
        if (format == 1) {
            const uint32_t sets = U16(table + 8);
            Within(table, 12 + 2ull * maxCoverage, gpos, where);
            // The coverage table and not the set count decides which indices can come up, so each
            // one's offset and pair count must be readable. The pairs, 4 bytes each, are checked
            // for indices below the set count.
            for (int64_t c = 0; c <= maxCoverage; ++c) {
                const uint64_t pairs = table + U16(table + 10 + 2ull * c);
                Within(pairs, 2, gpos, where);
                if (c < sets) Within(pairs + 2, 4ull * U16(pairs), gpos, where);
            }
        } else if (format == 2) {
            Within(table, 16, gpos, where);
            ClassDef(gpos, table + U16(table + 8), where);
            ClassDef(gpos, table + U16(table + 10), where);
            // A matrix with one 2-byte advance per pair of classes: 10 by 20 classes take 400
            // bytes. Starting with 2ull keeps the product from wrapping in 32 bits.
            Within(table + 16, 2ull * U16(table + 12) * U16(table + 14), gpos, where);
        }
    }

    // The highest coverage index the table can give, -1 for a format the reader skips.
    int64_t Coverage(const Table& gpos, uint64_t at, const std::string& where) const {
        Within(at, 4, gpos, where);
        const uint32_t format = U16(at), count = U16(at + 2);
        if (format == 1) {
            Within(at + 4, 2ull * count, gpos, where);
            // A glyph's index is its place in the list. An empty list gives -1, which PairSubtable
            // skips like an unread format.
            return int64_t(count) - 1;
        }
        if (format != 2) return -1;
        Within(at + 4, 6ull * count, gpos, where);
        int64_t highest = -1;
        for (uint32_t r = 0; r < count; ++r) {
            const uint64_t rec = at + 4 + 6ull * r;
            const int64_t start = U16(rec), end = U16(rec + 2);
            // A range numbers its glyphs upward from its first index: glyphs 10 to 14 starting at
            // index 3 reach index 7. A reversed range counts as its first index alone.
            highest = std::max<int64_t>(highest, U16(rec + 4) + std::max<int64_t>(0, end - start));
        }
        return highest;
    }

    // Format 1 has a class for each glyph in a row, 2 bytes apiece; format 2 has ranges of 6
    // bytes.
    void ClassDef(const Table& gpos, uint64_t at, const std::string& where) const {
        Within(at, 2, gpos, where);
        const uint32_t format = U16(at);
        if (format == 1) {
            Within(at, 6, gpos, where);
            Within(at + 6, 2ull * U16(at + 4), gpos, where);
        } else if (format == 2) {
            Within(at, 4, gpos, where);
            Within(at + 4, 6ull * U16(at + 2), gpos, where);
        }
    }

    // Both are references to the caller's objects, which must outlive the check.
    const std::vector<uint8_t>& _d;
    const std::string& _name;
    std::map<std::string, Table> _tables;
    uint32_t _glyphs = 0;
};

// Opens at the end so that tellg gives the size, then goes back to the start. A short read counts
// as failure.
bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    auto size = static_cast<std::streamoff>(in.tellg());
    if (size < 0) return false;
    out.resize(static_cast<size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), size));
}

// Reads and checks a font file; the glyph reader is then safe on the code points drawn.
std::vector<uint8_t> ReadChecked(const std::string& path, const std::string& name, stbtt_fontinfo& info) {
    std::vector<uint8_t> data;
    if (!ReadFile(path, data)) throw ContentError(name, "/", "expected an existing TrueType font file");
    TrueTypeCheck check(data, name);
    check.Run();
    if (!stbtt_InitFont(&info, data.data(), 0)) throw ContentError(name, "/", "expected a TrueType font");
    // CharacterMap bounds where the map is read, not the glyph numbers it yields, so the code
    // points used are looked up here. The cast turns a negative index into a large one, which is
    // refused too.
    for (uint32_t cp = kFirst; cp < kFirst + kCount; ++cp)
        if (static_cast<uint32_t>(stbtt_FindGlyphIndex(&info, static_cast<int>(cp))) >= check.GlyphCount())
            throw ContentError(name, "/cmap",
                               "expected character " + std::to_string(cp) + " to map to a glyph below " +
                                   std::to_string(check.GlyphCount()));
    return data;
}

// Eight bytes a step: every start hashes each font it bakes a size of.
uint64_t HashBytes(const std::vector<uint8_t>& bytes) {
    // A file of 20 bytes takes two steps of 8 and leaves 4 for HashMore. The shift brings high
    // bits down, since multiplying carries changes upward only.
    uint64_t h = kHashSeed ^ bytes.size();
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, bytes.data() + i, 8);
        h = (h ^ w) * kHashPrime;
        h ^= h >> 29;
    }
    return HashMore(h, bytes.data() + i, bytes.size() - i);
}

// A baked atlas beside its font, so that later starts skip the baking: the
// font's hash and the pixel size say whether it is still the font's.
struct AtlasHeader {
    // Stored as raw memory, followed by the glyph records and the pixels. A change to this struct
    // or to Glyph therefore changes the file's layout and needs a new magic.
    char magic[8];
    uint64_t fontHash;
    float pixelHeight, ascent, descent, lineHeight, scale;
    int32_t width, height;
};
constexpr char kAtlasMagic[8] = {'P', 'W', 'A', 'T', 'L', 'A', 'S', '2'};

// In the user's cache, named by the font's own bytes, so that two fonts never
// share an atlas. Empty: no cache.
std::string AtlasPath(uint64_t fontHash, float pixelHeight) {
    std::string dir = UserCacheDir("fonts");
    if (dir.empty()) return {};
    char name[64];
    // The name keeps hundredths of a pixel: 16.5 gives 1650. Sizes closer than that can share a
    // file, and ReadAtlas then tells them apart by the exact height in the header.
    std::snprintf(name, sizeof name, "/%016llx-%d.atlas", static_cast<unsigned long long>(fontHash),
                  static_cast<int>(pixelHeight * 100));
    return dir + name;
}

}  // namespace

// Read in place: the pixels go straight into the atlas's own buffer.
bool Font::ReadAtlas(const std::string& path, uint64_t fontHash) {
    std::ifstream in;
    AtlasHeader h;
    uint64_t size = 0;
    if (!ReadCacheEntry(in, path, kAtlasMagic, &h, sizeof h, sizeof h + sizeof(_glyphs), size)) return false;
    // 4096 is also the largest side Bake tries, and it bounds the buffer allocated below.
    if (h.fontHash != fontHash || h.pixelHeight != _pixelHeight || h.width <= 0 || h.width > 4096 || h.height <= 0 ||
        h.height > 4096)
        return false;
    size_t pixels = static_cast<size_t>(h.width) * h.height;
    if (static_cast<size_t>(size) != sizeof h + sizeof(_glyphs) + pixels) return false;
    // Read into locals first, so that a file cut short leaves the font untouched for the bake that
    // follows.
    Glyph glyphs[kCount];
    std::vector<uint8_t> atlas(pixels);
    if (!in.read(reinterpret_cast<char*>(glyphs), sizeof glyphs) ||
        !in.read(reinterpret_cast<char*>(atlas.data()), static_cast<std::streamsize>(pixels)))
        return false;
    std::memcpy(_glyphs, glyphs, sizeof(_glyphs));
    _ascent = h.ascent;
    _descent = h.descent;
    _lineHeight = h.lineHeight;
    _scale = h.scale;
    _atlas = std::make_shared<Texture>(h.width, h.height, Texture::Format::R8, std::move(atlas));
    return true;
}

// Best effort: a cache that cannot be written just bakes every time.
void Font::WriteAtlas(const std::string& path, uint64_t fontHash) const {
    AtlasHeader h{};
    std::memcpy(h.magic, kAtlasMagic, 8);
    h.fontHash = fontHash;
    h.pixelHeight = _pixelHeight;
    h.ascent = _ascent;
    h.descent = _descent;
    h.lineHeight = _lineHeight;
    h.scale = _scale;
    h.width = _atlas->GetWidth();
    h.height = _atlas->GetHeight();
    const auto& pixels = _atlas->GetPixels();
    // The order has to match the reads in ReadAtlas: header, glyphs, pixels.
    WriteCacheEntry(path, {{reinterpret_cast<const char*>(&h), sizeof h},
                           {reinterpret_cast<const char*>(_glyphs), sizeof(_glyphs)},
                           {reinterpret_cast<const char*>(pixels.data()), pixels.size()}});
}

// Runs the full read for its exceptions alone and drops the bytes.
void Font::Check(const std::string& path, const std::string& name) { ReadChecked(path, name); }

std::shared_ptr<const Font::File> Font::ReadChecked(const std::string& path, const std::string& name) {
    auto file = std::make_shared<File>();
    stbtt_fontinfo info;
    // The qualifier is needed, since the plain name would find this member first. The info is
    // dropped; Bake makes its own from the stored bytes. The hash taken next serves each size
    // baked from this file.
    file->bytes = engine::ReadChecked(path, name, info);
    file->hash = HashBytes(file->bytes);
    return file;
}

// Turns a refused font into null, which Bake passes on as a null font. Other exceptions go
// through.
std::shared_ptr<const Font::File> Font::Read(const std::string& path) {
    try {
        return ReadChecked(path, path);
    } catch (const ContentError&) {
        return nullptr;
    }
}

std::shared_ptr<Font> Font::Load(const std::string& path, float pixelHeight) {
    // Tested before the file is read. The negated form refuses NaN as well, since comparisons with
    // NaN are false.
    if (!(pixelHeight > 0 && pixelHeight <= 512)) return nullptr;
    return Load(Read(path), pixelHeight);
}

// The file was checked when it was read.
std::shared_ptr<Font> Font::Load(std::shared_ptr<const File> file, float pixelHeight) {
    auto font = Bake(file, pixelHeight);
    // Every size shown keeps its atlas on the GPU; a copy here too would double it. A lost
    // context reads or bakes the atlas again.
    if (font)
        font->_atlas->SetRemake([file, pixelHeight] {
            // Holds the file and not the font, whose atlas would otherwise keep its own owner
            // alive in a circle. Calling Bake instead of Load gives the temporary font no callback
            // of its own.
            auto again = Bake(file, pixelHeight);
            return again ? std::move(again->_atlas->EditPixels()) : std::vector<uint8_t>();
        });
    return font;
}

// Returns null for a bad size, a missing file, a font stb refuses or glyphs that do not fit the
// largest atlas. On success the font has its metrics, glyphs, atlas and stb info, from the cache
// or freshly made.
std::shared_ptr<Font> Font::Bake(const std::shared_ptr<const File>& file, float pixelHeight) {
    if (!(pixelHeight > 0 && pixelHeight <= 512) || !file) return nullptr;
    auto font = std::make_shared<Font>();
    uint64_t hash = file->hash;
    font->_file = file;
    auto info = std::make_shared<stbtt_fontinfo>();
    const unsigned char* bytes = font->_file->bytes.data();
    if (!stbtt_InitFont(info.get(), bytes, 0)) return nullptr;
    font->_pixelHeight = pixelHeight;
    std::string atlasPath = AtlasPath(hash, pixelHeight);
    if (!atlasPath.empty() && font->ReadAtlas(atlasPath, hash)) {
        // The cache holds no kerning, so the info is needed after a hit too.
        font->_info = std::move(info);
        return font;
    }

    // Grow the atlas until every glyph fits; padding keeps linear filtering from bleeding.
    std::vector<stbtt_packedchar> packed(kCount);
    std::vector<uint8_t> pixels;
    // Half as tall before twice as wide: the GPU keeps every size shown. Heights stay powers of
    // two, so that glyph coordinates stay exact.
    int side = 128, height = 64;
    // Tries 128x64, 128x128, 256x128, 256x256 and so on up to 4096x4096.
    for (;; height == side ? (side *= 2, height = side / 2) : (height = side)) {
        if (side > 4096) return nullptr;
        // Cleared on each try, or glyphs packed by the failed one would remain.
        pixels.assign(static_cast<size_t>(side) * height, 0);
        stbtt_pack_context pc;
        if (!stbtt_PackBegin(&pc, pixels.data(), side, height, 0, 2, nullptr)) return nullptr;
        int ok = stbtt_PackFontRange(&pc, bytes, 0, pixelHeight, kFirst, kCount, packed.data());
        stbtt_PackEnd(&pc);
        if (ok) break;
    }

    float scale = stbtt_ScaleForPixelHeight(info.get(), pixelHeight);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(info.get(), &ascent, &descent, &lineGap);
    font->_scale = scale;
    // Font units to pixels: with ascent 800, descent -200, gap 100 and height 20, the scale is
    // 0.02, giving 16, -4 and a line height of 22.
    font->_ascent = ascent * scale;
    font->_descent = descent * scale;
    font->_lineHeight = (ascent - descent + lineGap) * scale;

    const glm::vec2 inv(1.0f / static_cast<float>(side), 1.0f / static_cast<float>(height));
    for (uint32_t i = 0; i < kCount; ++i) {
        const stbtt_packedchar& p = packed[i];
        Glyph& g = font->_glyphs[i];
        g.uv0 = glm::vec2(p.x0, p.y0) * inv;
        g.uv1 = glm::vec2(p.x1, p.y1) * inv;
        g.size = {p.xoff2 - p.xoff, p.yoff2 - p.yoff};
        // Measured from the pen on the baseline with y down, so the top of a letter has a negative
        // y.
        g.offset = {p.xoff, p.yoff};
        g.advance = p.xadvance;
    }
    font->_atlas = std::make_shared<Texture>(side, height, Texture::Format::R8, std::move(pixels));
    font->_info = std::move(info);
    if (!atlasPath.empty()) font->WriteAtlas(atlasPath, hash);
    return font;
}

const Font::Glyph& Font::GetGlyph(uint32_t codepoint) const {
    // The question mark lies in the range itself, at index 63 - 32 = 31, so the lookup below stays
    // in bounds.
    if (!InRange(codepoint)) codepoint = '?';
    return _glyphs[codepoint - kFirst];
}

float Font::GetKerning(uint32_t a, uint32_t b) const {
    // The limit to the baked range also keeps kerning to code points whose glyph numbers were
    // checked on reading.
    if (!_info || !InRange(a) || !InRange(b)) return 0;
    auto* info = static_cast<const stbtt_fontinfo*>(_info.get());
    return stbtt_GetCodepointKernAdvance(info, static_cast<int>(a), static_cast<int>(b)) * _scale;
}

float Font::MeasureLine(std::string_view utf8) const {
    std::u32string text = Decode(utf8);
    float width = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') break;
        width += GetGlyph(text[i]).advance;
        // A newline as the next character is outside the baked range and adds no kerning.
        if (i + 1 < text.size()) width += GetKerning(text[i], text[i + 1]);
    }
    return width;
}

// Does not fail on malformed text: a bad byte becomes one question mark and decoding resumes at
// the next byte. The result has at most one character per input byte, which is what reserve allows
// for.
std::u32string Font::Decode(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        auto c = static_cast<uint8_t>(utf8[i]);
        // The lead byte's top bits give the number of bytes to follow. A stray continuation byte
        // matches no pattern and gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || (extra > 0 && i + static_cast<size_t>(extra) >= utf8.size())) {
            out.push_back('?');
            ++i;
            continue;
        }
        // Keeps the lead byte's payload bits. For E2 82 AC, extra is 2 and the mask 0x0F, leaving
        // 2; the next bytes add 6 bits each, giving 0x82 and then 0x20AC.
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            auto cc = static_cast<uint8_t>(utf8[i + k]);
            if ((cc & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms and surrogates are not characters.
        static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below the least value for two bytes, so it gives one question mark
        // here and another for the stray 80.
        if (!valid || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back('?');
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

}  // namespace engine
