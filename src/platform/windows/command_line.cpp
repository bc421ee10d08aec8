#include "platform/windows/command_line.hpp"

namespace corvel::platform {
namespace {

void append_quoted(std::wstring& line, const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line.push_back(L'"');
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are literal except before a quote, where each one must be doubled.
    if (c == L'"') {
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    backslashes = 0;
    line.push_back(c);
  }
  // Trailing backslashes precede the closing quote.
  line.append(backslashes * 2, L'\\');
  line.push_back(L'"');
}

}  // namespace

std::wstring command_line(std::span<const std::wstring> argv) {
  std::wstring line;
  for (const std::wstring& argument : argv) {
    if (!line.empty()) line.push_back(L' ');
    append_quoted(line, argument);
  }
  return line;
}

}  // namespace corvel::platform
