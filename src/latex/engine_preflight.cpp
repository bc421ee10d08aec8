#include "latex/engine_preflight.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

#include "latex/tex_comments.hpp"
#include "text/hex.hpp"
#include "text/utf8.hpp"

namespace corvel {
namespace {

// An inclusive range of code points: {0x2018, 0x201A} covers three characters.
struct Range {
  char32_t first;
  char32_t last;
};

// What LaTeX's UTF-8 input maps in the encodings it sets up by default (OT1, T1, TS1, OMS),
// taken from the kernel's ot1enc, t1enc, ts1enc and omsenc tables and the general utf8enc one.
constexpr Range kDefaultEncodings[] = {
    {0x00A0, 0x0125}, {0x0128, 0x0137}, {0x0139, 0x013E}, {0x0141, 0x0148}, {0x014A, 0x0165},
    {0x0168, 0x017E}, {0x0192, 0x0192}, {0x01C4, 0x01D4}, {0x01E2, 0x01E3}, {0x01E6, 0x01EB},
    {0x01F0, 0x01F0}, {0x01F4, 0x01F5}, {0x0218, 0x021B}, {0x0232, 0x0233}, {0x0237, 0x0237},
    {0x02C6, 0x02C7}, {0x02D8, 0x02D9}, {0x02DB, 0x02DD}, {0x0E3F, 0x0E3F}, {0x1E02, 0x1E03},
    {0x1E0D, 0x1E0D}, {0x1E1E, 0x1E21}, {0x1E25, 0x1E25}, {0x1E30, 0x1E31}, {0x1E37, 0x1E37},
    {0x1E43, 0x1E43}, {0x1E45, 0x1E45}, {0x1E47, 0x1E47}, {0x1E5B, 0x1E5B}, {0x1E63, 0x1E63},
    {0x1E6D, 0x1E6D}, {0x1E8E, 0x1E91}, {0x1E9E, 0x1E9E}, {0x1EF2, 0x1EF3}, {0x200C, 0x200C},
    {0x2010, 0x2016}, {0x2018, 0x201A}, {0x201C, 0x201E}, {0x2020, 0x2022}, {0x2026, 0x2026},
    {0x2030, 0x2031}, {0x2039, 0x203B}, {0x203D, 0x203D}, {0x2044, 0x2044}, {0x204E, 0x204E},
    {0x2052, 0x2052}, {0x20A1, 0x20A1}, {0x20A4, 0x20A4}, {0x20A6, 0x20A6}, {0x20A9, 0x20A9},
    {0x20AB, 0x20AC}, {0x20B1, 0x20B1}, {0x2103, 0x2103}, {0x2116, 0x2117}, {0x211E, 0x211E},
    {0x2120, 0x2120}, {0x2122, 0x2122}, {0x2126, 0x2127}, {0x212E, 0x212E}, {0x2190, 0x2193},
    {0x2329, 0x232A}, {0x2422, 0x2423}, {0x25E6, 0x25E6}, {0x25EF, 0x25EF}, {0x266A, 0x266A},
    {0x27E8, 0x27E9}, {0x3008, 0x3009}, {0xFB00, 0xFB06}, {0xFEFF, 0xFEFF},
};
// The Cyrillic encodings' tables (T2A, T2B, T2C, X2, OT2, LCY), beyond the default ones.
constexpr Range kCyrillic[] = {{0x0400, 0x045F}, {0x0462, 0x0463}, {0x046A, 0x046B},
                               {0x0472, 0x0477}, {0x048C, 0x04C8}, {0x04CB, 0x04CE},
                               {0x04D0, 0x04E9}, {0x04EC, 0x04FF}};
// Counted only when LGR or greek appears among the options, or when textgreek or alphabeta is
// loaded.
constexpr Range kGreek[] = {{0x0370, 0x03FF}, {0x1F00, 0x1FFF}};
// What the CJK package's UTF-8 mode covers inside its environment.
constexpr Range kCjk[] = {
    {0x2E80, 0x9FFF}, {0xAC00, 0xD7AF}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFFEF}};

// Checked in this order; the first one main.tex loads names the warning.
constexpr std::array<std::string_view, 6> kUnicodeEnginePackages = {
    "fontspec", "xeCJK", "luatexja", "polyglossia", "unicode-math", "xltxtra"};

// covered() looks ranges up by binary search: each table runs upwards without overlaps.
template <std::size_t N>
constexpr bool ascending(const Range (&ranges)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    // A range must not be reversed and must start after the previous one ends; touching ranges
    // such as {1, 2} then {2, 3} fail the check.
    if (ranges[i].first > ranges[i].last || (i > 0 && ranges[i - 1].last >= ranges[i].first)) {
      return false;
    }
  }
  return true;
}
// Checked at compile time, so a table edited out of order does not build.
static_assert(ascending(kDefaultEncodings) && ascending(kCyrillic) && ascending(kGreek) &&
              ascending(kCjk));

template <std::size_t N>
bool covered(const Range (&ranges)[N], char32_t c) {
  // upper_bound finds the first range starting above c, and only the range before it can hold c.
  // For U+00E9 that is {0x00A0, 0x0125}, which covers it; U+0126 lands on the same range but lies
  // past its end, so it is not covered.
  const Range* after = std::upper_bound(std::begin(ranges), std::end(ranges), c,
                                        [](char32_t v, const Range& r) { return v < r.first; });
  return after != std::begin(ranges) && c <= std::prev(after)->last;
}

// The packages \usepackage and \RequirePackage load, and all their options, as one text each.
struct Loaded {
  std::vector<std::string> packages;
  std::string options;
};

void skip_spaces(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\n' || text[pos] == '\t')) ++pos;
}

Loaded loaded_packages(std::string_view tex) {
  Loaded loaded;
  for (const std::string_view command : {"\\usepackage", "\\RequirePackage"}) {
    for (std::size_t at = tex.find(command); at != std::string_view::npos;
         at = tex.find(command, at + 1)) {
      std::size_t pos = at + command.size();
      skip_spaces(tex, pos);
      if (pos < tex.size() && tex[pos] == '[') {
        const std::size_t close = tex.find(']', pos);
        // An unclosed bracket or brace stops the search for this command; the other command is
        // still searched.
        if (close == std::string_view::npos) break;
        loaded.options += tex.substr(pos + 1, close - pos - 1);
        loaded.options += ',';
        pos = close + 1;
        skip_spaces(tex, pos);
      }
      // An occurrence with no brace list after it loads nothing.
      if (pos >= tex.size() || tex[pos] != '{') continue;
      const std::size_t close = tex.find('}', pos);
      if (close == std::string_view::npos) break;
      std::string_view list = tex.substr(pos + 1, close - pos - 1);
      while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view name = utf8::trim(list.substr(0, comma));
        // Empty items, as in "{a,,b}", are dropped.
        if (!name.empty()) loaded.packages.emplace_back(name);
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
      }
    }
  }
  return loaded;
}

bool loads(const Loaded& loaded, std::string_view package) {
  return std::find(loaded.packages.begin(), loaded.packages.end(), package) !=
         loaded.packages.end();
}

bool has_option(const Loaded& loaded, std::initializer_list<std::string_view> options) {
  return std::any_of(options.begin(), options.end(), [&](std::string_view option) {
    // A substring match: any options text containing the name counts.
    return loaded.options.find(option) != std::string::npos;
  });
}

// The characters main.tex declares itself: \DeclareUnicodeCharacter{hex} and \newunicodechar{c}.
std::vector<char32_t> declared_characters(std::string_view tex) {
  std::vector<char32_t> declared;
  constexpr std::string_view kDeclare = "\\DeclareUnicodeCharacter{";
  for (std::size_t at = tex.find(kDeclare); at != std::string_view::npos;
       at = tex.find(kDeclare, at + 1)) {
    declared.push_back(text::leading_hex(tex.substr(at + kDeclare.size())).value);
  }
  constexpr std::string_view kNew = "\\newunicodechar{";
  for (std::size_t at = tex.find(kNew); at != std::string_view::npos; at = tex.find(kNew, at + 1)) {
    const std::size_t pos = at + kNew.size();
    // The code point right after the brace is taken, whatever follows it.
    if (pos < tex.size()) declared.push_back(utf8::decode(tex, pos).code_point);
  }
  return declared;
}

// At most this many characters are spelled out in the message; the rest are only counted.
constexpr std::size_t kCharactersNamed = 8;

}  // namespace

std::vector<LatexDiagnostic> engine_preflight(const LatexProject& project) {
  // Only pdfLaTeX, whether set directly or left to latexmk, gets these checks; every other engine
  // returns no diagnostics.
  if (project.engine != LatexEngine::AutoLatexmk && project.engine != LatexEngine::PdfLatex) {
    return {};
  }
  std::string blanked;
  // Everything below reads the comment-free text, so a commented-out package or character raises
  // nothing.
  const std::string_view tex = without_comments(project.main_tex, blanked);
  const Loaded loaded = loaded_packages(tex);
  for (const std::string_view package : kUnicodeEnginePackages) {
    if (loads(loaded, package)) {
      // luatexja runs only under LuaLaTeX; the others under either.
      const LatexEngine fix = package == "luatexja" ? LatexEngine::LuaLatex : LatexEngine::XeLatex;
      // The first such package gives the only diagnostic, with no line, and the character check is
      // skipped.
      return {{DiagnosticSeverity::Warning, std::nullopt,
               "main.tex loads " + std::string(package) +
                   ", which pdfLaTeX cannot run: choose XeLaTeX or LuaLaTeX as the engine.",
               DiagnosticFile::MainTex, fix}};
    }
  }
  // Any of these names among all loaded options enables the Cyrillic table, such as T2A given to
  // one package or russian given to another.
  const bool cyrillic = has_option(loaded, {"T2A", "T2B", "T2C", "X2", "OT2", "LCY", "russian",
                                            "ukrainian", "bulgarian", "serbianc", "belarusian"});
  const bool greek = has_option(loaded, {"LGR", "greek"}) || loads(loaded, "textgreek") ||
                     loads(loaded, "alphabeta");
  const bool cjk = loads(loaded, "CJKutf8") || loads(loaded, "CJK");
  const std::vector<char32_t> declared = declared_characters(tex);

  // found holds each uncovered character once, in order of first appearance; first_at is the byte
  // offset of the first one.
  std::vector<char32_t> found;
  std::size_t total = 0;
  std::size_t first_at = 0;
  for (std::size_t pos = utf8::skip_ascii(tex, 0); pos < tex.size();
       pos = utf8::skip_ascii(tex, pos)) {
    const utf8::Decoded decoded = utf8::decode(tex, pos);
    const char32_t c = decoded.code_point;
    const std::size_t at = pos;
    pos += decoded.length;
    // A character is skipped when an enabled table covers it, when main.tex declares it, or when
    // it was already found, so below the cap total counts distinct characters.
    if (covered(kDefaultEncodings, c) || (cyrillic && covered(kCyrillic, c)) ||
        (greek && covered(kGreek, c)) || (cjk && covered(kCjk, c)) ||
        std::find(declared.begin(), declared.end(), c) != declared.end() ||
        std::find(found.begin(), found.end(), c) != found.end()) {
      continue;
    }
    if (found.empty()) first_at = at;
    ++total;
    // Only the first 4096 characters found are kept, which bounds the linear searches above.
    if (found.size() < 4096) found.push_back(c);
  }
  if (found.empty()) return {};

  std::string message = "main.tex holds characters pdfLaTeX cannot typeset with its packages: ";
  // With ten uncovered characters, the message spells out eight and ends with "and 2 more".
  const std::size_t named = std::min(found.size(), kCharactersNamed);
  for (std::size_t i = 0; i < named; ++i) {
    if (i > 0) message += ' ';
    utf8::append(message, found[i]);
  }
  if (total > named) message += " and " + std::to_string(total - named) + " more";
  message += ". Choose XeLaTeX or LuaLaTeX as the engine, with a font that has them.";
  const auto first_line = static_cast<std::uint64_t>(
      1 + std::count(tex.begin(), tex.begin() + static_cast<std::ptrdiff_t>(first_at), '\n'));
  // XeLaTeX is the fix offered for characters.
  return {{DiagnosticSeverity::Warning, first_line, std::move(message), DiagnosticFile::MainTex,
           LatexEngine::XeLatex}};
}

bool is_cjk(char32_t c) {
  return covered(kCjk, c);
}

bool use_engine(LatexProject& project, LatexEngine engine) {
  // Returns false without touching the project when it already uses this engine.
  if (project.engine == engine) return false;
  project.engine = engine;
  return true;
}

}  // namespace corvel
