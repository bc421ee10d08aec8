#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corvel {

// Where each entry of a bibliography starts, by the entry rule of extract_bib_entries, in
// text order (duplicates kept).
struct BibPlace {
  std::string key;
  std::size_t begin = 0;   // the "@"
  std::size_t end = 0;     // where the next entry starts, or the end
  std::uint64_t line = 0;  // of the "@", from 1
};

std::vector<BibPlace> bib_places(std::string_view bibliography);

// The key of the entry holding byte `offset`, or empty before the first entry.
std::string bib_key_at(const std::vector<BibPlace>& places, std::size_t offset);

}  // namespace corvel
