#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvel::text {

// SHA-256, computed the same way on every system (the Windows build has no crypto library of
// its own here). Names project files by their content; it keeps nothing secret.
class Sha256 {
 public:
  Sha256();
  void update(std::string_view bytes);
  std::array<std::uint8_t, 32> finish();

 private:
  void block(const std::uint8_t* data);

  std::array<std::uint32_t, 8> state_{};
  std::array<std::uint8_t, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::uint64_t length_ = 0;
};

// The digest as 64 lower-case hex digits.
std::string sha256_hex(std::string_view bytes);

}  // namespace corvel::text
