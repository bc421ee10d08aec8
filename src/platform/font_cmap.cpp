/*
 * Reads the Unicode character map of one face of a TrueType or OpenType file, or of a collection,
 * and turns it into sorted, disjoint code-point ranges. font_code_points finds the face's table
 * directory through face_offset, finds the cmap table among its records, picks a Unicode subtable
 * (format 12 before format 4), and hands its bytes to format12 or format4. Every read from disk
 * goes through FontFile, which refuses spans past the file's end, and be decodes big-endian
 * integers from the bytes read. covers then searches the resulting ranges.
 */
#include "platform/font_cmap.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>

namespace corvel::platform {
namespace {

// Reads big-endian fields at checked offsets of one file.
class FontFile {
 public:
  // The size is measured once here by seeking to the end; it stays 0 when the file cannot be
  // opened, so every later read is refused.
  explicit FontFile(const std::filesystem::path& path) : in_(path, std::ios::binary) {
    if (in_) {
      in_.seekg(0, std::ios::end);
      size_ = static_cast<std::uint64_t>(in_.tellg());
    }
  }
  bool open() const { return static_cast<bool>(in_); }

  std::optional<std::string> bytes(std::uint64_t offset, std::uint64_t length) {
    // Written as a subtraction so offset + length cannot overflow: a 100-byte file accepts (96, 4)
    // and refuses (96, 5).
    if (offset > size_ || length > size_ - offset) return std::nullopt;
    std::string data(length, '\0');
    in_.seekg(static_cast<std::streamoff>(offset));
    if (!in_.read(data.data(), static_cast<std::streamsize>(length))) return std::nullopt;
    return data;
  }

 private:
  std::ifstream in_;
  std::uint64_t size_ = 0;
};

// Combines `width` bytes starting at `at`, most significant first: bytes 01 02 with width 2 give
// 258. The caller must already know that at + width lies inside `data`.
std::uint32_t be(const std::string& data, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = 0; i < width; ++i) value = (value << 8) | static_cast<unsigned char>(data[at + i]);
  return value;
}

// Appends one code point, joining it to the last range when adjacent.
void add(std::vector<CodePointRange>& ranges, char32_t first, char32_t last) {
  // Joins only when the new range starts no earlier than the last one and at most one past its
  // end, so input must come in ascending order: after {65,70}, adding 71 gives {65,71}, adding 73
  // starts a new range.
  if (!ranges.empty() && ranges.back().last + 1 >= first && ranges.back().first <= first) {
    ranges.back().last = std::max(ranges.back().last, last);
  } else {
    ranges.push_back({first, last});
  }
}

// Sorting by first lets add merge both overlap and adjacency: {70,80} and {65,72} become {65,80}.
std::vector<CodePointRange> normalised(std::vector<CodePointRange> ranges) {
  std::sort(ranges.begin(), ranges.end(),
            [](const CodePointRange& a, const CodePointRange& b) { return a.first < b.first; });
  std::vector<CodePointRange> joined;
  for (const CodePointRange& range : ranges) add(joined, range.first, range.last);
  return joined;
}

// Format 4: segments of 16-bit code points, each through a delta or a glyph array.
std::optional<std::vector<CodePointRange>> format4(const std::string& table) {
  // The format 4 header is 14 bytes, with twice the segment count at offset 6.
  if (table.size() < 14) return std::nullopt;
  const std::size_t segments = be(table, 6, 2) / 2;
  // The four arrays follow one another, with two reserved bytes after the end codes; for 2
  // segments they start at 14, 20, 24 and 28, and the table needs 32 bytes.
  const std::size_t ends = 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                    range_offsets = deltas + 2 * segments;
  if (range_offsets + 2 * segments > table.size()) return std::nullopt;
  std::vector<CodePointRange> ranges;
  // Segments come in order and never overlap; a map that says otherwise is read as if it did, so
  // no code point is visited twice.
  std::uint32_t next = 0;
  for (std::size_t s = 0; s < segments; ++s) {
    const std::uint32_t end = be(table, ends + 2 * s, 2);
    const std::uint32_t start = std::max(be(table, starts + 2 * s, 2), next);
    next = std::max(next, end + 1);
    const std::uint32_t delta = be(table, deltas + 2 * s, 2);
    const std::uint32_t range_offset = be(table, range_offsets + 2 * s, 2);
    if (start > end) continue;
    // The loop stops before 0xFFFF, so that code is never reported even when a segment reaches it.
    for (std::uint32_t c = start; c <= end && c != 0xFFFF; ++c) {
      std::uint32_t glyph = 0;
      if (range_offset == 0) {
        // The delta works modulo 65536: code 0x41 with delta 0xFFE3 gives glyph 0x24.
        glyph = (c + delta) & 0xFFFF;
      } else {
        // The range offset counts from the position of its own entry, then 2 bytes per code past
        // the segment start: with segment 0, offset 4 and the second code of the segment, the
        // glyph is read at range_offsets + 6.
        const std::size_t at = range_offsets + 2 * s + range_offset + 2 * (c - start);
        // Later codes of this segment would lie still further out, so the whole rest of the
        // segment is dropped.
        if (at + 2 > table.size()) break;
        glyph = be(table, at, 2);
        // A glyph of 0 from the array means no glyph and gets no delta.
        if (glyph != 0) glyph = (glyph + delta) & 0xFFFF;
      }
      // Glyph 0 is the missing glyph, so codes mapping to it are left out.
      if (glyph != 0) add(ranges, c, c);
    }
  }
  return normalised(std::move(ranges));
}

// Format 12: groups of 32-bit code points.
std::optional<std::vector<CodePointRange>> format12(const std::string& table) {
  // The format 12 header is 16 bytes, with the group count at offset 12.
  if (table.size() < 16) return std::nullopt;
  const std::uint64_t groups = be(table, 12, 4);
  // Each group is 12 bytes (first code, last code, first glyph), so 2 groups need 40 bytes; the
  // count is widened to 64 bits so the product cannot overflow.
  if (16 + groups * 12 > table.size()) return std::nullopt;
  std::vector<CodePointRange> ranges;
  for (std::uint64_t g = 0; g < groups; ++g) {
    const std::size_t at = 16 + static_cast<std::size_t>(g) * 12;
    std::uint32_t first = be(table, at, 4);
    // Ends beyond 0x10FFFF, the highest code point, are cut there; a group starting beyond it is
    // then skipped by the next check.
    const std::uint32_t last = std::min<std::uint32_t>(be(table, at + 4, 4), 0x10FFFF);
    if (first > last) continue;
    if (be(table, at + 8, 4) == 0) ++first;  // the first maps to the missing glyph
    if (first <= last) ranges.push_back({first, last});
  }
  // Groups may arrive unordered or overlapping; normalised sorts and joins them.
  return normalised(std::move(ranges));
}

// The offset of the face's table directory: the file itself, or one face of a collection.
std::optional<std::uint64_t> face_offset(FontFile& file, int index) {
  // Twelve bytes hold either a single face's directory header or a collection header with its face
  // count at offset 8.
  auto head = file.bytes(0, 12);
  if (!head) return std::nullopt;
  // Without the "ttcf" tag the file is one face, so only index 0 names it.
  if (head->compare(0, 4, "ttcf") != 0) {
    if (index != 0) return std::nullopt;
    return 0;
  }
  const std::uint32_t faces = be(*head, 8, 4);
  if (index < 0 || static_cast<std::uint32_t>(index) >= faces) return std::nullopt;
  // The collection's face offsets are 4 bytes each from byte 12: index 2 reads bytes 20 to 23.
  auto offset = file.bytes(12 + 4 * static_cast<std::uint64_t>(index), 4);
  if (!offset) return std::nullopt;
  return be(*offset, 0, 4);
}

}  // namespace

std::expected<std::vector<CodePointRange>, std::string> font_code_points(
    const std::filesystem::path& path, int index) {
  FontFile file(path);
  if (!file.open()) return std::unexpected("cannot open the font file");
  const auto face = face_offset(file, index);
  if (!face) return std::unexpected("no such face in the font file");
  // The directory header is 12 bytes, with the table count at offset 4.
  auto directory = file.bytes(*face, 12);
  if (!directory) return std::unexpected("not a font file");
  const std::uint32_t table_count = be(*directory, 4, 2);
  // Each table record is 16 bytes (tag, checksum, offset, length); reading them all in one checked
  // read keeps the tag comparisons below inside the buffer.
  auto records = file.bytes(*face + 12, 16ULL * table_count);
  if (!records) return std::unexpected("not a font file");
  std::optional<std::string> cmap;
  for (std::uint32_t t = 0; t < table_count && !cmap; ++t) {
    if (records->compare(16 * t, 4, "cmap") == 0) {
      // The table's offset is at byte 8 of its record and its length at byte 12; the loop stops at
      // the first cmap record.
      cmap = file.bytes(be(*records, 16 * t + 8, 4), be(*records, 16 * t + 12, 4));
      if (!cmap) return std::unexpected("the character map lies outside the file");
    }
  }
  // The cmap header needs 4 bytes: a version, then the subtable count at offset 2.
  if (!cmap || cmap->size() < 4) return std::unexpected("the face has no character map");

  // The fullest Unicode map: 32-bit (format 12) before 16-bit (format 4).
  const std::uint32_t subtables = be(*cmap, 2, 2);
  // Each subtable record is 8 bytes: platform, encoding and a 4-byte offset from the cmap start.
  if (4 + 8ULL * subtables > cmap->size()) return std::unexpected("damaged character map");
  std::optional<std::uint32_t> full, basic;
  for (std::uint32_t s = 0; s < subtables; ++s) {
    const std::uint32_t platform = be(*cmap, 4 + 8 * s, 2);
    const std::uint32_t encoding = be(*cmap, 4 + 8 * s + 2, 2);
    const std::uint32_t offset = be(*cmap, 4 + 8 * s + 4, 4);
    // The sum is taken in 64 bits, so an offset near 2^32 cannot wrap; a record whose format
    // cannot be read is skipped.
    if (offset + 2ULL > cmap->size()) continue;
    const std::uint32_t format = be(*cmap, offset, 2);
    // Unicode maps are platform 0 with any encoding, or Windows platform 3 with encoding 1 (basic
    // plane) or 10 (full range).
    const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
    if (!unicode) continue;
    // The first subtable of each format wins.
    if (format == 12 && !full) full = offset;
    if (format == 4 && !basic) basic = offset;
  }
  std::optional<std::vector<CodePointRange>> ranges;
  if (full) {
    // When a format 12 subtable is found, format 4 is not consulted, even if format12 refuses its
    // table; each format function checks its own bounds against the bytes from the offset to the
    // cmap's end.
    ranges = format12(cmap->substr(*full));
  } else if (basic) {
    ranges = format4(cmap->substr(*basic));
  }
  if (!ranges) return std::unexpected("the face has no Unicode character map");
  return std::move(*ranges);
}

// Expects sorted, disjoint ranges as font_code_points returns: the last range starting at or below
// the code point is the only one that can hold it. With {65,90} and {97,122}, 100 finds {97,122}
// and is covered; 95 finds {65,90} and is not.
bool covers(std::span<const CodePointRange> ranges, char32_t code_point) {
  auto after = std::upper_bound(
      ranges.begin(), ranges.end(), code_point,
      [](char32_t c, const CodePointRange& range) { return c < range.first; });
  return after != ranges.begin() && code_point <= std::prev(after)->last;
}

}  // namespace corvel::platform
