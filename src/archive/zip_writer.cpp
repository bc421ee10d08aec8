/*
 * Builds a zip archive in memory with libzip over a growable buffer source, then reads the
 * finished bytes back out of that source. Each file's content is added in place. Pictures other
 * than EPS are stored as they are, and everything else is deflated. `write_zip` passes the bytes
 * to an atomic file replace.
 */
#include "archive/zip_writer.hpp"

#include <zip.h>

#include <cstdint>
#include <string_view>

#include "platform/files.hpp"

namespace corvel::archive {
namespace {

// Pictures are compressed already: deflating them again costs time and saves nothing.
bool store_as_is(std::string_view path) {
  // EPS counts as a picture but is still deflated.
  return is_picture_file(path) && !path.ends_with(".eps") && !path.ends_with(".EPS");
}

std::string error_text(zip_error_t* error) {
  return zip_error_strerror(error);
}

}  // namespace

std::expected<std::string, std::string> make_zip(std::span<const ProjectFile> files) {
  zip_error_t error;
  zip_error_init(&error);
  // A null, empty buffer gives a source that grows as libzip writes into it.
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (buffer == nullptr) {
    std::string text = error_text(&error);
    zip_error_fini(&error);
    return std::unexpected("Could not make the zip: " + text);
  }
  // The archive frees its source on close; kept here to read the finished bytes back.
  zip_source_keep(buffer);
  zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (zip == nullptr) {
    std::string text = error_text(&error);
    zip_error_fini(&error);
    // Two references are held at this point, one from creation and one from `zip_source_keep`, and
    // both are given back.
    zip_source_free(buffer);
    zip_source_free(buffer);
    return std::unexpected("Could not make the zip: " + text);
  }
  zip_error_fini(&error);
  // Every failure after a successful open discards the archive unwritten and releases the kept
  // reference to the buffer.
  auto fail = [&](std::string text) -> std::unexpected<std::string> {
    zip_discard(zip);
    zip_source_free(buffer);
    return std::unexpected("Could not make the zip: " + text);
  };
  for (const ProjectFile& file : files) {
    const std::string& content = file.content();
    // The bytes are shared and outlive zip_close, so libzip reads them where they are.
    zip_source_t* data = zip_source_buffer(zip, content.data(), content.size(), 0);
    if (data == nullptr) return fail(zip_strerror(zip));
    const zip_int64_t index = zip_file_add(zip, file.path.c_str(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // A source that was not added is still the caller's to free.
      zip_source_free(data);
      return fail(file.path + ": " + zip_strerror(zip));
    }
    const zip_int32_t method = store_as_is(file.path) ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    if (zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), method, 0) != 0) {
      return fail(file.path + ": " + zip_strerror(zip));
    }
  }
  // `zip_close` is what actually writes the archive into `buffer`.
  if (zip_close(zip) != 0) return fail(zip_strerror(zip));

  std::string bytes;
  // The kept buffer now holds the complete archive, so it is reopened for reading and drained in
  // 64 KiB chunks.
  if (zip_source_open(buffer) != 0) {
    std::string text = error_text(zip_source_error(buffer));
    zip_source_free(buffer);
    return std::unexpected("Could not make the zip: " + text);
  }
  char chunk[64 * 1024];
  for (;;) {
    const zip_int64_t got = zip_source_read(buffer, chunk, sizeof chunk);
    if (got < 0) {
      std::string text = error_text(zip_source_error(buffer));
      zip_source_close(buffer);
      zip_source_free(buffer);
      return std::unexpected("Could not make the zip: " + text);
    }
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  zip_source_close(buffer);
  zip_source_free(buffer);
  return bytes;
}

std::expected<void, std::string> write_zip(const std::filesystem::path& target,
                                           std::span<const ProjectFile> files) {
  auto bytes = make_zip(files);
  if (!bytes) return std::unexpected(bytes.error());
  return platform::replace_file_atomically(target, *bytes);
}

}  // namespace corvel::archive
