#include "latex/tex_generation.hpp"

#include <algorithm>

#include "text/placeholder.hpp"
#include "text/utf8.hpp"

namespace corvel {
namespace {

void append_escaped(std::string& out, std::string_view text) {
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

// 1 to 64 characters of letters, digits, "-", ":" and "_", with at least one digit. A masking
// placeholder left in the draft stays visible as written rather than becoming a broken \cite.
bool is_citation_key(std::string_view text) {
  if (text.empty() || utf8::char_count(text) > 64 || looks_like_placeholder(text)) return false;
  return std::ranges::all_of(text, is_key_char) &&
         std::ranges::any_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

void append_content(std::string& out, std::string_view content) {
  std::size_t pos = 0;
  while (true) {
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

std::string escape_tex(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_escaped(out, text);
  return out;
}

std::string generate_tex_from_sections(std::string_view title,
                                       const std::vector<TexSection>& sections) {
  std::string out =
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
  for (const auto& [section_title, content] : sections) {
    out += "\\section{";
    append_escaped(out, section_title);
    out += "}\n";
    if (content.empty()) {
      // An empty section is its heading and one blank line.
      out += '\n';
      continue;
    }
    append_content(out, content);
    out += "\n\n";
  }
  out +=
      "\\bibliographystyle{apalike}\n"
      "\\bibliography{references}\n"
      "\\end{document}\n";
  return out;
}

}  // namespace corvel
