/*
 * Lists and reads the files under a folder on disk as an EntrySource; open_entry_source picks this
 * or the zip reader by what the path is. FolderSource walks the tree once in list(), recording
 * each file's '/'-separated name, its size, and any reason it must never be read. It must be
 * listed before entries() or read() are used, and open_folder does that before handing it out.
 * read() then loads one file at a time and keeps a running byte count against the limits across
 * all reads.
 */
#include "archive/folder_reader.hpp"

#include <algorithm>
#include <system_error>
#include <utility>
#include <vector>

#include "archive/sizes.hpp"
#include "archive/zip_reader.hpp"
#include "platform/files.hpp"
#include "platform/utf8_path.hpp"

namespace corvel::archive {
namespace {

namespace fs = std::filesystem;

class FolderSource final : public EntrySource {
 public:
  // The label is the folder's last name; when filename() is empty, as for a path ending in a
  // separator or a root, the whole path is used.
  FolderSource(fs::path folder, const ReadLimits& limits)
      : folder_(std::move(folder)),
        label_(platform::path_to_utf8(folder_.filename())),
        limits_(limits) {
    if (label_.empty()) label_ = platform::path_to_utf8(folder_);
  }

  // Fails on the first directory or status error, and as soon as more than limits_.entries files
  // have been listed; refused files count towards that limit.
  std::expected<void, std::string> list() {
    std::error_code error;
    // Links are not followed: directory_options::none leaves a linked folder unentered.
    fs::recursive_directory_iterator walk(folder_, fs::directory_options::none, error);
    if (error) return std::unexpected("Could not read " + label_ + ": " + error.message());
    for (; walk != fs::recursive_directory_iterator(); walk.increment(error)) {
      if (error) return std::unexpected("Could not read " + label_ + ": " + error.message());
      const fs::directory_entry& item = *walk;
      // Example: folder/sub/a.tex is listed as "sub/a.tex", in UTF-8 with '/' separators on every
      // platform.
      const fs::path relative = item.path().lexically_relative(folder_);
      const std::u8string generic = relative.generic_u8string();
      const std::string name(reinterpret_cast<const char*>(generic.data()), generic.size());
      // symlink_status describes a link itself, not what it points at, so a link to a file or to a
      // folder is refused below rather than entered.
      const fs::file_status status = item.symlink_status(error);
      if (error) return std::unexpected("Could not read " + name + ": " + error.message());
      if (fs::is_directory(status)) {
        // Version control and editor folders are no part of the paper.
        if (item.path().filename().u8string().starts_with(u8".")) {
          // The hidden folder is skipped rather than walked, and its name is kept with a trailing
          // slash so it can be listed as refused after the sort.
          walk.disable_recursion_pending();
          hidden_.push_back(name + "/");
        }
        continue;
      }
      SourceEntry entry{name, 0, {}};
      if (fs::is_symlink(status)) {
        entry.refusal = "a link, which an import never follows";
      } else if (!fs::is_regular_file(status)) {
        entry.refusal = "not a regular file";
      } else {
        entry.size = item.file_size(error);
        if (error) return std::unexpected("Could not read " + name + ": " + error.message());
      }
      entries_.push_back(std::move(entry));
      // Checked after each push, so the walk stops at the first file past the limit.
      if (entries_.size() > limits_.entries) {
        return std::unexpected(label_ + " holds more than the " + std::to_string(limits_.entries) +
                               " files an import reads");
      }
    }
    // A stable order whatever the file system lists first.
    std::sort(entries_.begin(), entries_.end(),
              [](const SourceEntry& a, const SourceEntry& b) { return a.name < b.name; });
    // Appended after sorting, so hidden folders come last; their refusal means read() never opens
    // them.
    for (std::string& hidden : hidden_) {
      entries_.push_back({std::move(hidden), 0, "a hidden folder, not entered"});
    }
    return {};
  }

  const std::string& label() const override { return label_; }
  const std::vector<SourceEntry>& entries() const override { return entries_; }

  std::expected<std::string, std::string> read(std::size_t index) override {
    // at() throws on an index past the listing.
    const SourceEntry& entry = entries_.at(index);
    if (!entry.refusal.empty()) return std::unexpected(entry.name + ": " + entry.refusal);
    // Uses the listed size, so a file already too big is never loaded. Example: with a 200 MiB
    // limit and 150 MiB read so far, a 60 MiB file is refused, since 210 > 200.
    if (read_bytes_ + entry.size > limits_.total_bytes) {
      return std::unexpected("Not imported: " + entry.name + " would take the files read from " +
                             label_ + " past the import limit of " +
                             readable_size(limits_.total_bytes));
    }
    auto content = platform::read_file(folder_ / platform::path_from_utf8(entry.name));
    if (!content) return std::unexpected("Could not read " + entry.name + ": " + content.error());
    // Counts the bytes actually read, because the file may have changed since listing. These bytes
    // stay counted even when the check below then refuses the file.
    read_bytes_ += content->size();
    if (read_bytes_ > limits_.total_bytes) {
      return std::unexpected("Not imported: " + entry.name + " grew past the import limit of " +
                             readable_size(limits_.total_bytes) + " while it was read");
    }
    return content;
  }

 private:
  // The folder whose files are listed and read.
  fs::path folder_;
  std::string label_;
  ReadLimits limits_;
  std::vector<SourceEntry> entries_;
  // Hidden folders found during the walk; list() moves them into entries_ at its end.
  std::vector<std::string> hidden_;
  // The bytes read so far, summed over every read that got as far as loading its file.
  std::uint64_t read_bytes_ = 0;
};

}  // namespace

std::expected<std::unique_ptr<EntrySource>, std::string> open_folder(
    const std::filesystem::path& folder, const ReadLimits& limits) {
  // The source is only handed out once listed; a listing error discards it.
  auto source = std::make_unique<FolderSource>(folder, limits);
  if (auto listed = source->list(); !listed) return std::unexpected(listed.error());
  return source;
}

std::expected<std::unique_ptr<EntrySource>, std::string> open_entry_source(
    const std::filesystem::path& path, const ReadLimits& limits) {
  std::error_code error;
  // status follows links, so a link to a folder opens as a folder; anything that is not a folder
  // goes to the zip reader.
  const fs::file_status status = fs::status(path, error);
  if (error) {
    return std::unexpected("Could not open " + platform::path_to_utf8(path) + ": " +
                           error.message());
  }
  if (fs::is_directory(status)) return open_folder(path, limits);
  return open_zip(path, limits);
}

}  // namespace corvel::archive
