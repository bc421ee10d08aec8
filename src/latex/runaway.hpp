#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Where an argument TeX reports as a runaway ("Runaway argument?" followed by the text it had
// read, then "File ended while scanning use of \emph" or "Paragraph ended before \emph was
// complete") began in main.tex.
namespace corvel {

struct RunawayReport {
  std::string_view command;                   // "\emph", as TeX names it
  std::string_view text;                      // the line after "Runaway argument?"
  std::optional<std::uint64_t> stopped_line;  // where TeX noticed, when it says
};

// The main.tex line of the opening brace whose argument TeX was still reading: an opening
// brace the reported text starts at (spacing aside), preferably right after the command and
// never closed before where TeX stopped; the last such before that line, or the first when TeX
// names no line. None when main.tex holds no such brace.
std::optional<std::uint64_t> runaway_argument_line(std::string_view main_tex,
                                                   const RunawayReport& report);

}  // namespace corvel
