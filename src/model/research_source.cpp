/*
 * Turns a title and a piece of pasted text into a ResearchSource. The citation key comes from the
 * title's digits, the summary from the first long enough sentence, and up to four notes from long
 * enough lines.
 */
#include <vector>

#include "model/document.hpp"
#include "text/utf8.hpp"

namespace corvel {
namespace {

constexpr std::size_t kSummaryMinBytes = 40;
constexpr std::size_t kNoteMinBytes = 24;
constexpr std::size_t kCutChars = 180;
constexpr std::size_t kMaxNotes = 4;

// The digits are joined in order, so "Survey 2021 v2" gives "LocalSource20212". A title with no
// digits gives "LocalSource1".
std::string citation_key_for(std::string_view title) {
  std::string digits;
  for (char c : title) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return "LocalSource" + (digits.empty() ? std::string("1") : digits);
}

// Splits the text at '.', '!' and '?'. The first trimmed piece over 40 bytes is cut to 180
// characters and returned. Once the last piece has been read, start passes the end and the fixed
// fallback text is returned.
std::string summary_of(std::string_view text) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(".!?", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = utf8::trim(text.substr(start, end - start));
    if (piece.size() > kSummaryMinBytes) return std::string(utf8::first_chars(piece, kCutChars));
    start = end + 1;
  }
  return "Local source note captured for later review.";
}

// Works line by line and strips a trailing '\r' so CRLF text behaves like LF text. Only trimmed
// lines over 24 bytes are kept, each cut to 180 characters, and reading stops after four.
std::vector<std::string> notes_of(std::string_view text) {
  std::vector<std::string> notes;
  std::size_t start = 0;
  while (start < text.size() && notes.size() < kMaxNotes) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::string_view trimmed = utf8::trim(line);
    if (trimmed.size() > kNoteMinBytes) notes.emplace_back(utf8::first_chars(trimmed, kCutChars));
    start = end + 1;
  }
  return notes;
}

}  // namespace

ResearchSource ResearchSource::from_text(std::string_view title, std::string_view text) {
  return {std::string(title), citation_key_for(title), summary_of(text), notes_of(text)};
}

}  // namespace corvel
