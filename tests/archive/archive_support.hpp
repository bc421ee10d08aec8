#pragma once

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace corvel::testing {

// A folder of its own for one test, removed afterwards.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::random_device device;
    root_ = std::filesystem::temp_directory_path() /
            ("corvel-archive-" + std::to_string(device()) + std::to_string(device()));
    std::filesystem::create_directories(root_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

inline void put_file(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// One entry of a zip a test makes: a file, or a link to `bytes` when `link` is set.
struct ZipItem {
  std::string name;
  std::string bytes;
  bool link = false;
};

// Writes the zip with libzip itself, names exactly as given (a real importer meets any name).
inline void make_test_zip(const std::filesystem::path& file, const std::vector<ZipItem>& items) {
  int error = 0;
  zip_t* zip = zip_open(file.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(zip, nullptr) << "zip_open: " << error;
  for (const ZipItem& item : items) {
    zip_source_t* source = zip_source_buffer(zip, item.bytes.data(), item.bytes.size(), 0);
    ASSERT_NE(source, nullptr);
    const zip_int64_t index = zip_file_add(zip, item.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(index, 0) << zip_strerror(zip);
    if (item.link) {
      ASSERT_EQ(zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0,
                                                 ZIP_OPSYS_UNIX, 0120777u << 16),
                0);
    }
  }
  ASSERT_EQ(zip_close(zip), 0) << zip_strerror(zip);
}

// A real picture (one pixel), as a figure of the test projects.
inline const std::string& pixel_png() {
  static const std::string png =
      file_text(std::filesystem::path(CORVEL_TEST_FIXTURES) / "archive" / "pixel.png");
  return png;
}

}  // namespace corvel::testing
