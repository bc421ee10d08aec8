#pragma once

#include <span>
#include <string>

namespace corvel::platform {

// One command line from argv, quoted so that the C runtime's and CommandLineToArgvW's parsing
// gives every argument back unchanged (spaces, quotes, backslashes, empty arguments).
std::wstring command_line(std::span<const std::wstring> argv);

}  // namespace corvel::platform
