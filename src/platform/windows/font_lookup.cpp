#include "platform/font_lookup.hpp"

#include "platform/windows/known_folder.hpp"
#include "platform/windows/wide.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

#include "platform/font_cmap.hpp"
#include "platform/utf8_path.hpp"

namespace corvel::platform {
namespace {

// Faces Windows itself falls back to, best first: the interface font (Latin, Greek, Cyrillic,
// Arabic, Hebrew), symbols, Chinese, Japanese, Korean, Indic scripts, mathematics, emoji.
constexpr struct {
  const wchar_t* file;
  int index;
} kPreferred[] = {
    {L"segoeui.ttf", 0},  {L"seguisym.ttf", 0}, {L"msyh.ttc", 0},    {L"msjh.ttc", 0},
    {L"YuGothR.ttc", 0},  {L"meiryo.ttc", 0},   {L"msgothic.ttc", 0}, {L"malgun.ttf", 0},
    {L"Nirmala.ttf", 0},  {L"cambria.ttc", 1},  {L"seguiemj.ttf", 0}, {L"arial.ttf", 0},
};

// The colour emoji face Windows draws emoji with (its layers are coloured outlines, COLR).
constexpr wchar_t kColourPreferred[] = L"seguiemj.ttf";

std::wstring lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(::towlower(c));
  return text;
}

bool is_font_file(const std::filesystem::path& file) {
  const std::wstring extension = lower(file.extension().wstring());
  return extension == L".ttf" || extension == L".otf" || extension == L".ttc";
}

// Windows keeps no record of which faces are colour ones: an installed emoji font says so in its
// file name (Noto Color Emoji, Twemoji...).
bool is_colour_font_file(const std::filesystem::path& file) {
  return lower(file.filename().wstring()).find(L"emoji") != std::wstring::npos;
}

// Every installed face worth asking, in the order they are asked: the preferred ones, then the
// rest of the system's and the user's fonts by name (emoji fonts left out). Colour faces: Segoe
// UI Emoji, then the other emoji fonts by name.
std::vector<FontFace> candidate_faces(FaceKind kind) {
  std::vector<std::filesystem::path> folders;
  if (auto system = known_folder(FOLDERID_Fonts)) folders.push_back(*system);
  if (auto local = environment_variable(L"LOCALAPPDATA")) {
    folders.push_back(std::filesystem::path(*local) / L"Microsoft" / L"Windows" / L"Fonts");
  }
  std::vector<FontFace> faces;
  const auto prefer = [&](const wchar_t* file, int index) {
    for (const auto& folder : folders) {
      std::error_code error;
      if (std::filesystem::is_regular_file(folder / file, error)) {
        faces.push_back({path_to_utf8(folder / file), index});
        return;
      }
    }
  };
  if (kind == FaceKind::Colour) {
    prefer(kColourPreferred, 0);
  } else {
    for (const auto& preferred : kPreferred) prefer(preferred.file, preferred.index);
  }
  std::vector<std::filesystem::path> others;
  for (const auto& folder : folders) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
      if (it->is_regular_file(error) && is_font_file(it->path()) &&
          is_colour_font_file(it->path()) == (kind == FaceKind::Colour)) {
        others.push_back(it->path());
      }
    }
  }
  std::sort(others.begin(), others.end());
  for (const auto& file : others) {
    FontFace face{path_to_utf8(file), 0};
    if (std::find(faces.begin(), faces.end(), face) == faces.end()) faces.push_back(face);
  }
  return faces;
}

// Character maps read so far, by face; a face that cannot be read counts as covering nothing.
struct FaceMaps {
  std::mutex mutex;
  std::map<std::pair<std::string, int>, std::vector<CodePointRange>> maps;

  const std::vector<CodePointRange>& of(const FontFace& face) {
    auto [at, added] = maps.try_emplace({face.file, face.index});
    if (added) {
      auto ranges = font_code_points(path_from_utf8(face.file), face.index);
      if (ranges) at->second = std::move(*ranges);
    }
    return at->second;
  }
};

FaceMaps& face_maps() {
  static FaceMaps maps;
  return maps;
}

}  // namespace

std::vector<FontCoverage> fonts_covering(std::span<const char32_t> code_points, FaceKind kind) {
  std::vector<FontCoverage> coverage;
  if (code_points.empty()) return coverage;
  FaceMaps& maps = face_maps();
  std::lock_guard lock(maps.mutex);
  const std::vector<FontFace> faces = candidate_faces(kind);
  for (const char32_t code_point : code_points) {
    // A face already chosen for an earlier character usually has its neighbours too.
    auto chosen = std::find_if(coverage.begin(), coverage.end(), [&](const FontCoverage& c) {
      return covers(maps.of(c.face), code_point);
    });
    if (chosen == coverage.end()) {
      auto face = std::find_if(faces.begin(), faces.end(), [&](const FontFace& f) {
        return covers(maps.of(f), code_point);
      });
      if (face == faces.end()) continue;
      chosen = coverage.insert(coverage.end(), FontCoverage{*face, {}});
    }
    chosen->code_points.push_back(code_point);
  }
  return coverage;
}

}  // namespace corvel::platform
