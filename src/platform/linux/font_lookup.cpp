/*
 * Groups a list of characters by the installed font face that draws them, asking fontconfig only
 * for characters no face chosen so far already covers. One configuration and one mutex are shared
 * by every call, and fonts_covering holds the lock for its whole run. Each chosen face keeps its
 * matched pattern alive until the end, because the character set used to test later characters
 * belongs to that pattern.
 */
#include "platform/font_lookup.hpp"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <mutex>

namespace corvel::platform {
namespace {

// The system's font configuration, read once; fontconfig calls on it are serialised.
FcConfig* font_config() {
  // The static runs FcInitLoadConfigAndFonts on the first call only; if it gives null, every later
  // call sees null and returns no coverage.
  static FcConfig* config = FcInitLoadConfigAndFonts();
  return config;
}

std::mutex& font_mutex() {
  static std::mutex mutex;
  return mutex;
}

struct Match {
  FontFace face;
  FcCharSet* charset = nullptr;  // owned by `pattern`
  FcPattern* pattern = nullptr;
};

// The face fontconfig prefers for this character, if that face really has it.
bool best_face_for(FcConfig* config, char32_t code_point, FaceKind kind, Match& match) {
  FcPattern* query = FcPatternCreate();
  FcCharSet* wanted = FcCharSetCreate();
  FcCharSetAddChar(wanted, code_point);
  FcPatternAddCharSet(query, FC_CHARSET, wanted);
  FcCharSetDestroy(wanted);
  FcPatternAddBool(query, FC_SCALABLE, FcTrue);
  // Colour faces (emoji) are drawn apart from the outline ones.
  FcPatternAddBool(query, FC_COLOR, kind == FaceKind::Colour ? FcTrue : FcFalse);
  FcConfigSubstitute(config, query, FcMatchPattern);
  FcDefaultSubstitute(query);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(config, query, &result);
  FcPatternDestroy(query);
  if (found == nullptr) return false;
  FcChar8* file = nullptr;
  FcCharSet* charset = nullptr;
  int index = 0;
  FcBool colour = FcFalse;
  FcPatternGetBool(found, FC_COLOR, 0, &colour);
  // fontconfig returns its nearest match even when no face has the character, so the match is also
  // dropped when its colour flag differs from the requested kind.
  if ((colour != FcFalse) != (kind == FaceKind::Colour) ||
      FcPatternGetString(found, FC_FILE, 0, &file) != FcResultMatch ||
      FcPatternGetCharSet(found, FC_CHARSET, 0, &charset) != FcResultMatch ||
      !FcCharSetHasChar(charset, code_point)) {
    FcPatternDestroy(found);
    return false;
  }
  FcPatternGetInteger(found, FC_INDEX, 0, &index);
  // file and charset point into found, which is kept in match; the caller must destroy
  // match.pattern.
  match.face = FontFace{reinterpret_cast<const char*>(file), index};
  match.charset = charset;
  match.pattern = found;
  return true;
}

}  // namespace

std::vector<FontCoverage> fonts_covering(std::span<const char32_t> code_points, FaceKind kind) {
  std::vector<FontCoverage> coverage;
  std::lock_guard lock(font_mutex());
  FcConfig* config = font_config();
  if (config == nullptr) return coverage;
  std::vector<Match> matches;
  for (const char32_t code_point : code_points) {
    // A face already chosen for an earlier character usually has its neighbours too.
    auto known = std::find_if(matches.begin(), matches.end(), [&](const Match& m) {
      return FcCharSetHasChar(m.charset, code_point) != FcFalse;
    });
    if (known == matches.end()) {
      Match match;
      if (!best_face_for(config, code_point, kind, match)) continue;
      known = std::find_if(matches.begin(), matches.end(),
                           [&](const Match& m) { return m.face == match.face; });
      // A face already listed is not added twice: its new pattern is freed and the character joins
      // the existing entry.
      if (known == matches.end()) {
        matches.push_back(match);
        coverage.push_back({match.face, {}});
        known = matches.end() - 1;
      } else {
        FcPatternDestroy(match.pattern);
      }
    }
    // matches and coverage grow in step, so one offset indexes both: a face at matches[2] has its
    // characters in coverage[2].
    coverage[static_cast<std::size_t>(known - matches.begin())].code_points.push_back(code_point);
  }
  // Freed only now because the charsets searched in the loop belong to these patterns.
  for (Match& match : matches) FcPatternDestroy(match.pattern);
  return coverage;
}

}  // namespace corvel::platform
