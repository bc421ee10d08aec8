#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// What an import reads from: the entries of a zip or the files of a folder, listed first and
// read one by one afterwards, so every limit is checked before anything is inflated or read.
namespace corvel::archive {

inline constexpr std::uint64_t kMebibyte = 1024 * 1024;

struct ReadLimits {
  // The bytes all read entries may come to together.
  std::uint64_t total_bytes = 200 * kMebibyte;
  std::uint64_t entries = 20000;
  // Above this many uncompressed bytes per compressed byte, an entry is taken for a zip bomb
  // (text deflates to about 1:5, zeros to about 1:1000).
  std::uint64_t compression_ratio = 250;
};

struct SourceEntry {
  // '/'-separated, relative, exactly as the zip or the folder names it (not yet checked).
  std::string name;
  std::uint64_t size = 0;  // uncompressed
  // Why it is never read (a link, an encrypted entry, a device); empty when it may be.
  std::string refusal;
};

class EntrySource {
 public:
  virtual ~EntrySource() = default;
  // "paper.zip", "my-paper": for messages.
  virtual const std::string& label() const = 0;
  // Files only: folders are not entries.
  virtual const std::vector<SourceEntry>& entries() const = 0;
  // An entry's bytes. Fails past the limits, counting everything read so far.
  virtual std::expected<std::string, std::string> read(std::size_t index) = 0;
};

// A zip file or a folder, by what is at `path`.
std::expected<std::unique_ptr<EntrySource>, std::string> open_entry_source(
    const std::filesystem::path& path, const ReadLimits& limits);

}  // namespace corvel::archive
