#pragma once

#include <span>
#include <string>
#include <vector>

namespace corvel::platform {

// One face of an installed font file (a collection holds several, numbered from 0).
struct FontFace {
  std::string file;
  int index = 0;

  bool operator==(const FontFace&) const = default;
};

// The characters one installed face draws.
struct FontCoverage {
  FontFace face;
  std::vector<char32_t> code_points;
};

// Which faces to look through: outline faces drawn in the text's colour, or colour faces (emoji:
// pictures or coloured layers).
enum class FaceKind { Outline, Colour };

// Installed faces of that kind that draw the given characters, the system's preferred face for
// each first; every character appears under at most one face, and one no installed face draws
// appears under none. May be slow (it reads the system's font list): call it off the window's
// thread.
std::vector<FontCoverage> fonts_covering(std::span<const char32_t> code_points,
                                         FaceKind kind = FaceKind::Outline);

}  // namespace corvel::platform
