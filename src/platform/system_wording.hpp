#pragma once

#include <string>
#include <string_view>

// Phrases that name this system's own software, for messages the researcher reads.
namespace corvel::platform {

// The TeX distributions to install for compiling: "TeX Live" on Linux, "MiKTeX or TeX Live" on
// Windows, where MiKTeX is the one most people have.
std::string_view tex_distributions();

// The settings window's note on an API key, given where key_storage() says it is protected.
// With a keyring a separate key encrypts it; Windows data protection encrypts the key itself.
std::string key_protection_note(std::string_view storage);

}  // namespace corvel::platform
