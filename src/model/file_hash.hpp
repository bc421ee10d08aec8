#pragma once

#include <memory>
#include <string>

#include "model/project_file.hpp"

namespace corvel {

// The SHA-256 of a file's bytes in hex: the name its encrypted copy is stored under. Computed
// once per shared bytes and remembered while they live, so saving a document whose figures did
// not change costs no hashing.
std::string file_hash(const ProjectFile& file);
std::string bytes_hash(const std::shared_ptr<const std::string>& bytes);

// Records a hash already known for these bytes (checked when they were read back).
void remember_hash(const std::shared_ptr<const std::string>& bytes, std::string hash);

// Bytes with this hash that are alive in the process, if any: a second document read (the
// recovery copy) then shares them instead of holding the figures twice.
std::shared_ptr<const std::string> live_bytes(std::string_view hash);

}  // namespace corvel
