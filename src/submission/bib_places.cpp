/*
 * Finds each bibliography entry's key, byte range and line with a plain text scan, and looks up
 * which entry holds a given byte.
 */
#include "submission/bib_places.hpp"

#include <cstdint>

#include "submission/text_places.hpp"
#include "text/utf8.hpp"

namespace corvel {

std::vector<BibPlace> bib_places(std::string_view bib) {
  std::vector<BibPlace> out;
  const LineNumbers lines(bib);
  std::size_t pos = 0;
  while (true) {
    const std::size_t at = bib.find('@', pos);
    if (at == std::string_view::npos) break;
    const std::size_t brace = bib.find_first_of("{(", at + 1);
    if (brace == std::string_view::npos) break;
    const std::size_t comma = bib.find(',', brace + 1);
    if (comma == std::string_view::npos) break;
    // An entry runs to just past the newline before the next "@" that opens a line, so an "@"
    // later inside a line of the entry does not start a new one.
    const std::size_t next = bib.find("\n@", comma);
    const std::size_t end = next == std::string_view::npos ? bib.size() : next + 1;
    out.push_back(
        {std::string(utf8::trim(bib.substr(brace + 1, comma - brace - 1))), at, end, lines.at(at)});
    pos = end;
  }
  return out;
}

std::string bib_key_at(const std::vector<BibPlace>& places, std::size_t offset) {
  for (const BibPlace& place : places) {
    // The ranges follow one another without overlap, so the first match is the only one; an offset
    // before the first "@" matches none.
    if (offset >= place.begin && offset < place.end) return place.key;
  }
  return {};
}

}  // namespace corvel
