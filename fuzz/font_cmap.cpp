// A font's character map, read from any file in the user's Fonts folder: whatever the bytes,
// the code points come back as sorted, disjoint, non-touching ranges inside Unicode, and
// `covers` agrees with them at every range's edges.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_check.hpp"
#include "platform/font_cmap.hpp"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace corvel;
  // The reader takes a file, as it reads only the parts of a font it needs.
  struct Scratch {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("corvel-font-cmap-fuzz-" + std::to_string(getpid()));
    ~Scratch() {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
  };
  static const Scratch scratch;
  const std::filesystem::path& file = scratch.path;
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  for (int face = 0; face < 2; ++face) {
    const auto ranges = platform::font_code_points(file, face);
    if (!ranges) continue;
    for (std::size_t i = 0; i < ranges->size(); ++i) {
      const platform::CodePointRange& range = (*ranges)[i];
      FUZZ_CHECK(range.first <= range.last);
      FUZZ_CHECK(range.last <= 0x10FFFF);
      if (i > 0) FUZZ_CHECK((*ranges)[i - 1].last + 1 < range.first);
      FUZZ_CHECK(platform::covers(*ranges, range.first));
      FUZZ_CHECK(platform::covers(*ranges, range.last));
      if (range.first > 0) FUZZ_CHECK(!platform::covers(*ranges, range.first - 1));
      FUZZ_CHECK(!platform::covers(*ranges, range.last + 1));
    }
  }
  return 0;
}
