#include "latex/compile_inputs.hpp"

#include <cstdint>
#include <string>

#include "model/file_hash.hpp"

namespace corvel {
namespace {

constexpr std::uint64_t kOffset = 14695981039346656037ULL;
constexpr std::uint64_t kPrime = 1099511628211ULL;

void mix(std::uint64_t& hash, std::string_view bytes) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= kPrime;
  }
}

// Each text behind its length, so no split of the same bytes between the two matches another.
void mix_text(std::uint64_t& hash, std::string_view text) {
  mix(hash, std::to_string(text.size()) + ":");
  mix(hash, text);
}

std::string hex_of(std::uint64_t hash) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string fingerprint = "fnv1a64:";
  for (int shift = 60; shift >= 0; shift -= 4) fingerprint += kHex[(hash >> shift) & 0xF];
  return fingerprint;
}

}  // namespace

std::string compile_inputs_fingerprint(std::string_view main_tex, std::string_view bibliography) {
  std::uint64_t hash = kOffset;
  mix_text(hash, main_tex);
  mix_text(hash, bibliography);
  return hex_of(hash);
}

std::string compile_inputs_fingerprint(const LatexProject& project) {
  std::uint64_t hash = kOffset;
  mix_text(hash, project.main_tex);
  mix_text(hash, project.bibliography);
  // The file hashes are remembered with their bytes: a figure is hashed once, not per frame.
  for (const ProjectFile& file : project.files) {
    mix_text(hash, file.path);
    mix_text(hash, file_hash(file));
  }
  return hex_of(hash);
}

bool compile_log_is_current(const LatexProject& project) {
  return !project.compile_log_inputs ||
         *project.compile_log_inputs == compile_inputs_fingerprint(project);
}

std::vector<LatexDiagnostic> compile_diagnostics(const LatexProject& project) {
  if (!project.compile_log_inputs) return extract_diagnostics(project.compile_log);
  if (!compile_log_is_current(project)) return {};
  return extract_diagnostics(project.compile_log, project.main_tex);
}

}  // namespace corvel
