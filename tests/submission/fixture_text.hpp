/*
 * Reads a fixture under the submission folder of CORVEL_TEST_FIXTURES in binary mode, keeping line
 * endings and offsets as stored; a file that cannot be opened gives an empty string.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace corvel::testing {

inline std::string fixture_text(const std::string& name) {
  std::ifstream in(std::filesystem::path(CORVEL_TEST_FIXTURES) / "submission" / name,
                   std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace corvel::testing
