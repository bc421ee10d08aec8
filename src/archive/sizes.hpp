#pragma once

#include <cstdint>
#include <string>

namespace corvel::archive {

// "512 bytes", "34 KB", "1.5 MB", "2.1 GB" (powers of 1024), for messages.
std::string readable_size(std::uint64_t bytes);

}  // namespace corvel::archive
