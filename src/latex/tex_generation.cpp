/*
 * Turns a draft's title and its (title, content) sections into a complete article main.tex. It
 * escapes LaTeX special characters and turns bracketed citation keys into \cite commands. While
 * writing, generate_tex_with_line_map counts line feeds and records, for each section, the 1-based
 * line of its \section command and how many content lines follow. place_of uses that record to
 * trace a main.tex line back to a section and content line. draft_place_of_line relies on the map
 * directly when main.tex still equals the generated text; otherwise it first matches the line's
 * text against the generated lines.
 */
#include "latex/tex_generation.hpp"

#include <algorithm>

#include "text/lines.hpp"
#include "text/placeholder.hpp"
#include "text/utf8.hpp"

namespace corvel {
namespace {

void append_escaped(std::string& out, std::string_view text) {
  // Works byte by byte, so multi-byte UTF-8 sequences pass through unchanged. A backslash becomes
  // \textbackslash{}, because "\\" would be read as a line break.
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\textbackslash{}";
        break;
      case '&':
        out += "\\&";
        break;
      case '%':
        out += "\\%";
        break;
      case '$':
        out += "\\$";
        break;
      case '#':
        out += "\\#";
        break;
      case '_':
        out += "\\_";
        break;
      case '{':
        out += "\\{";
        break;
      case '}':
        out += "\\}";
        break;
      default:
        out += c;
    }
  }
}

bool is_key_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == ':' || c == '_';
}

void append_content(std::string& out, std::string_view content) {
  std::size_t pos = 0;
  while (true) {
    // Each '[' pairs with the first ']' after it. "see [smith2020] and [note]" becomes "see
    // \cite{smith2020} and [note]". Text with no closing ']' is escaped as it stands.
    const std::size_t open = content.find('[', pos);
    const std::size_t close =
        open == std::string_view::npos ? std::string_view::npos : content.find(']', open + 1);
    if (close == std::string_view::npos) {
      append_escaped(out, content.substr(pos));
      return;
    }
    append_escaped(out, content.substr(pos, open - pos));
    const std::string_view inner = content.substr(open + 1, close - open - 1);
    if (is_citation_key(inner)) {
      out += "\\cite{";
      // The key is written unescaped; is_citation_key has already limited it to letters, digits,
      // '-', ':' and '_'.
      out += inner;
      out += '}';
    } else {
      out += '[';
      append_escaped(out, inner);
      out += ']';
    }
    pos = close + 1;
  }
}

}  // namespace

bool is_citation_key(std::string_view text) {
  // Requiring a digit keeps plain words as text: "[note]" stays, while "[smith2020]" becomes a
  // key. Length counts UTF-8 characters, and any non-ASCII byte then fails is_key_char.
  if (text.empty() || utf8::char_count(text) > 64 || looks_like_placeholder(text)) return false;
  return std::ranges::all_of(text, is_key_char) &&
         std::ranges::any_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

std::string escape_tex(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_escaped(out, text);
  return out;
}

std::string generate_tex_from_sections(std::string_view title,
                                       const std::vector<TexSection>& sections) {
  return generate_tex_with_line_map(title, sections).text;
}

GeneratedTex generate_tex_with_line_map(std::string_view title,
                                        const std::vector<TexSection>& sections) {
  GeneratedTex generated;
  std::string& out = generated.text;
  out =
      "\\documentclass[11pt]{article}\n"
      "\\usepackage[margin=1in]{geometry}\n"
      "\\usepackage{amsmath, amssymb}\n"
      "\\usepackage[hidelinks]{hyperref}\n"
      "\\title{";
  append_escaped(out, title);
  out +=
      "}\n"
      "\\author{Corvel draft}\n"
      "\\date{\\today}\n"
      "\n"
      "\\begin{document}\n"
      "\\maketitle\n"
      "\n";
  // A title holds no line feed the header does not count, so count them once here.
  std::uint64_t line = static_cast<std::uint64_t>(std::count(out.begin(), out.end(), '\n')) + 1;
  generated.line_map.sections.reserve(sections.size());
  for (const auto& [section_title, content] : sections) {
    const std::size_t heading_start = out.size();
    out += "\\section{";
    append_escaped(out, section_title);
    out += "}\n";
    // A title with line feeds spans several lines; the content starts after them all.
    line += static_cast<std::uint64_t>(
        std::count(out.begin() + static_cast<std::ptrdiff_t>(heading_start), out.end(), '\n'));
    const auto content_lines =
        static_cast<std::uint64_t>(std::count(content.begin(), content.end(), '\n')) + 1;
    generated.line_map.sections.push_back({line - 1, content_lines});
    if (content.empty()) {
      // An empty section is its heading and one blank line.
      out += '\n';
      line += 1;
      continue;
    }
    append_content(out, content);
    out += "\n\n";
    // Adds the content's lines plus the blank separator produced by the second '\n'.
    line += content_lines + 1;
  }
  out +=
      "\\bibliographystyle{apalike}\n"
      "\\bibliography{references}\n"
      "\\end{document}\n";
  return generated;
}

std::optional<DraftPlace> TexLineMap::place_of(std::uint64_t line) const {
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const Span& span = sections[i];
    if (line == span.heading_line) return DraftPlace{i, 0, true};
    if (line > span.heading_line && line <= span.heading_line + span.content_lines) {
      return DraftPlace{i, static_cast<std::size_t>(line - span.heading_line - 1), false};
    }
  }
  return std::nullopt;
}

std::vector<TexSection> tex_sections_of(const CorvelDocument& document) {
  std::vector<TexSection> sections;
  sections.reserve(document.sections.size());
  for (const DocumentSection& section : document.sections) {
    sections.emplace_back(section.title, section.content);
  }
  return sections;
}

std::string generate_tex_from_draft(const CorvelDocument& document) {
  return generate_tex_from_sections(document.title, tex_sections_of(document));
}

std::size_t offset_of_line(std::string_view text, std::size_t line) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < line; ++i) {
    const std::size_t feed = text.find('\n', pos);
    // Returns text.size() when the text has fewer lines than asked. A text ending in '\n' also has
    // an empty last line that starts there.
    if (feed == std::string_view::npos) return text.size();
    pos = feed + 1;
  }
  return pos;
}

namespace {

// Line `line` (1-based) of `text`, without its line feed; none past the end.
std::optional<std::string_view> line_at(std::string_view text, std::uint64_t line) {
  if (line == 0) return std::nullopt;
  const std::size_t start = offset_of_line(text, static_cast<std::size_t>(line - 1));
  // A start at the end means the line is past the text or is the empty line after a final line
  // feed; both give none.
  if (start >= text.size()) return std::nullopt;
  const std::size_t feed = text.find('\n', start);
  return text.substr(start, feed == std::string_view::npos ? std::string_view::npos : feed - start);
}

}  // namespace

std::optional<DraftPlace> draft_place_of_line(std::string_view main_tex,
                                              const GeneratedTex& generated, std::uint64_t line) {
  // The text is unchanged, so the recorded map holds for every line, blank ones included.
  if (main_tex == generated.text) return generated.line_map.place_of(line);
  const std::optional<std::string_view> wanted = line_at(main_tex, line);
  // A blank line says nothing about where it came from.
  if (!wanted || utf8::trim(*wanted).empty()) return std::nullopt;
  std::uint64_t number = 0;
  std::optional<DraftPlace> found;
  // Scans every generated line. The first equal line that a section produced wins, so a sentence
  // repeated in several sections maps to the earliest. Header lines may match, but place_of
  // returns none for them and the scan goes on.
  text::for_each_line(generated.text, [&](std::string_view candidate) {
    ++number;
    if (!found && candidate == *wanted) found = generated.line_map.place_of(number);
  });
  return found;
}

}  // namespace corvel
