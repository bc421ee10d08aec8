/*
 * Opens a zip held whole in memory and serves its entries one at a time under import limits.
 * `open_zip` checks the file's size on disk, reads it, then builds a `ZipSource` and calls `open`.
 * `open` screens the central directory once through `list`: the entry count, each entry's
 * compression ratio, links and special files, and encryption. `read` then inflates a single entry
 * on demand, bounded by the size that entry declares and by the running total of bytes already
 * read.
 */
#include "archive/zip_reader.hpp"

#include <zip.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "archive/sizes.hpp"
#include "platform/files.hpp"
#include "platform/utf8_path.hpp"

namespace corvel::archive {
namespace {

// Below this an entry's ratio says nothing: a page of repeated text deflates very well.
constexpr std::uint64_t kRatioFloor = kMebibyte;
// Unix st_mode file-type bits, in octal: the type mask, a regular file and a symbolic link.
constexpr std::uint32_t kTypeMask = 0170000;
constexpr std::uint32_t kRegularFile = 0100000;
constexpr std::uint32_t kLink = 0120000;

// `entries_` and `indexes_` are parallel, so position i in one matches position i in the other;
// `open` must succeed before `entries` or `read` mean anything.
class ZipSource final : public EntrySource {
 public:
  // `bytes_` must outlive `zip_`, because libzip's buffer source reads straight from it.
  ZipSource(std::string label, std::string bytes, const ReadLimits& limits)
      : label_(std::move(label)), bytes_(std::move(bytes)), limits_(limits) {}
  ZipSource(const ZipSource&) = delete;
  ZipSource& operator=(const ZipSource&) = delete;
  // The archive is opened read-only, so discarding it has nothing to write back.
  ~ZipSource() override {
    if (zip_ != nullptr) zip_discard(zip_);
  }

  std::expected<void, std::string> open() {
    zip_error_t error;
    zip_error_init(&error);
    // With freep 0, libzip reads `bytes_` where it is and never frees it.
    zip_source_t* source = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &error);
    if (source != nullptr) {
      // On success `zip_` owns the source; a failed open leaves it to be freed here.
      zip_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
      if (zip_ == nullptr) zip_source_free(source);
    }
    if (zip_ == nullptr) {
      // The message is copied before `zip_error_fini` releases the error.
      std::string text = zip_error_strerror(&error);
      zip_error_fini(&error);
      return std::unexpected(label_ + " is not a zip file that can be read: " + text);
    }
    zip_error_fini(&error);
    return list();
  }

  const std::string& label() const override { return label_; }
  const std::vector<SourceEntry>& entries() const override { return entries_; }

  // `at` throws for an index past `entries_`. A refused entry is never opened, and the total is
  // checked against the declared size before inflating. With a 200 MiB total, 150 MiB already read
  // and a 60 MiB entry, the entry is refused without being read.
  std::expected<std::string, std::string> read(std::size_t index) override {
    const SourceEntry& entry = entries_.at(index);
    if (!entry.refusal.empty()) return std::unexpected(entry.name + ": " + entry.refusal);
    if (read_bytes_ + entry.size > limits_.total_bytes) return over_limit(entry);
    // Folder entries are skipped in `list`, so the list position is mapped back to libzip's own
    // index.
    zip_file_t* file = zip_fopen_index(zip_, indexes_[index], 0);
    if (file == nullptr) {
      return std::unexpected("Could not read " + entry.name + ": " + zip_strerror(zip_));
    }
    std::string content;
    content.reserve(static_cast<std::size_t>(entry.size));
    char chunk[64 * 1024];
    std::string failure;
    for (;;) {
      const zip_int64_t got = zip_fread(file, chunk, sizeof chunk);
      if (got < 0) {
        failure = "Could not read " + entry.name + ": " + zip_file_strerror(file);
        break;
      }
      if (got == 0) break;
      content.append(chunk, static_cast<std::size_t>(got));
      // The declared size is what the limits were checked against: never inflate past it.
      if (content.size() > entry.size) {
        failure = entry.name + " in " + label_ + " inflates past the size its zip declares";
        break;
      }
    }
    zip_fclose(file);
    if (!failure.empty()) return std::unexpected(failure);
    // Only bytes actually read count toward the total, and they never exceed the declared size.
    read_bytes_ += content.size();
    return content;
  }

 private:
  std::expected<void, std::string> list() {
    const zip_int64_t count = zip_get_num_entries(zip_, 0);
    // A count above the limit fails the whole open before any entry is examined.
    if (count < 0 || static_cast<std::uint64_t>(count) > limits_.entries) {
      return std::unexpected(label_ + " holds " + std::to_string(count) +
                             " entries, more than the " + std::to_string(limits_.entries) +
                             " an import reads");
    }
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
      zip_stat_t stat;
      zip_stat_init(&stat);
      if (zip_stat_index(zip_, i, 0, &stat) != 0) {
        return std::unexpected("Could not list " + label_ + ": " + zip_strerror(zip_));
      }
      const char* raw_name = zip_get_name(zip_, i, ZIP_FL_ENC_GUESS);
      std::string name = raw_name != nullptr ? raw_name : "";
      // A folder entry gets no `SourceEntry` and no index.
      if (name.ends_with('/')) continue;  // a folder
      // A size libzip cannot report is taken as 0.
      SourceEntry entry{name, (stat.valid & ZIP_STAT_SIZE) != 0 ? stat.size : 0, {}};
      const std::uint64_t packed = (stat.valid & ZIP_STAT_COMP_SIZE) != 0 ? stat.comp_size : 0;
      // Entries at or below 1 MiB are never judged. Above it, an unknown packed size, or an
      // inflated size more than `compression_ratio` times the packed one, fails the whole zip. For
      // example, 50 MiB packed into 50 KiB gives a ratio of 1024.
      if (entry.size > kRatioFloor &&
          (packed == 0 || entry.size / packed > limits_.compression_ratio)) {
        return std::unexpected("Not imported: " + name + " in " + label_ + " would inflate from " +
                               readable_size(packed) + " to " + readable_size(entry.size) +
                               ", which only a zip bomb does");
      }
      zip_uint8_t system = 0;
      zip_uint32_t attributes = 0;
      // For zips made on Unix, the upper 16 bits of the external attributes hold st_mode. A type
      // of 0, meaning no mode was recorded, is accepted as a regular file.
      if (zip_file_get_external_attributes(zip_, i, 0, &system, &attributes) == 0 &&
          system == ZIP_OPSYS_UNIX) {
        const std::uint32_t type = (attributes >> 16) & kTypeMask;
        if (type == kLink) {
          entry.refusal = "a link, which an import never follows";
        } else if (type != 0 && type != kRegularFile) {
          entry.refusal = "not a regular file";
        }
      }
      // This check comes last, so "encrypted" replaces any refusal set above it.
      if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && stat.encryption_method != ZIP_EM_NONE) {
        entry.refusal = "encrypted";
      }
      entries_.push_back(std::move(entry));
      indexes_.push_back(i);
    }
    return {};
  }

  std::unexpected<std::string> over_limit(const SourceEntry& entry) const {
    return std::unexpected("Not imported: " + entry.name + " would take the files read from " +
                           label_ + " past the import limit of " +
                           readable_size(limits_.total_bytes));
  }

  std::string label_;
  std::string bytes_;
  ReadLimits limits_;
  zip_t* zip_ = nullptr;
  std::vector<SourceEntry> entries_;
  std::vector<zip_uint64_t> indexes_;
  std::uint64_t read_bytes_ = 0;
};

}  // namespace

// The label is the file name in UTF-8. If `file_size` fails, the file is still read, and
// `read_file` reports the problem.
std::expected<std::unique_ptr<EntrySource>, std::string> open_zip(const std::filesystem::path& file,
                                                                  const ReadLimits& limits) {
  std::string label = platform::path_to_utf8(file.filename());
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (!error && size > limits.total_bytes) {
    return std::unexpected("Not imported: " + label + " is " + readable_size(size) +
                           ", above the import limit of " + readable_size(limits.total_bytes));
  }
  auto bytes = platform::read_file(file);
  if (!bytes) return std::unexpected("Could not read " + label + ": " + bytes.error());
  auto source = std::make_unique<ZipSource>(std::move(label), std::move(*bytes), limits);
  // On failure `source` is destroyed here, which discards any open archive.
  if (auto opened = source->open(); !opened) return std::unexpected(opened.error());
  return source;
}

}  // namespace corvel::archive
