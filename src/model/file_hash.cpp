#include "model/file_hash.hpp"

#include <mutex>
#include <unordered_map>

#include "text/sha256.hpp"

namespace corvel {
namespace {

struct Known {
  std::weak_ptr<const std::string> bytes;
  std::string hash;
};

// Saves run on workers while the window thread may hash a file it just read.
struct HashMemo {
  std::mutex mutex;
  std::unordered_map<const std::string*, Known> known;

  // Bytes that died leave their entry; an address reused by new bytes must not find it.
  void prune() {
    if (known.size() < 64) return;
    std::erase_if(known, [](const auto& entry) { return entry.second.bytes.expired(); });
  }
};

HashMemo& memo() {
  static HashMemo instance;
  return instance;
}

}  // namespace

std::string bytes_hash(const std::shared_ptr<const std::string>& bytes) {
  if (!bytes) return text::sha256_hex({});
  HashMemo& m = memo();
  {
    std::lock_guard lock(m.mutex);
    if (auto it = m.known.find(bytes.get()); it != m.known.end()) {
      if (it->second.bytes.lock() == bytes) return it->second.hash;
      m.known.erase(it);
    }
  }
  std::string hash = text::sha256_hex(*bytes);
  remember_hash(bytes, hash);
  return hash;
}

std::string file_hash(const ProjectFile& file) {
  return bytes_hash(file.bytes);
}

void remember_hash(const std::shared_ptr<const std::string>& bytes, std::string hash) {
  if (!bytes) return;
  HashMemo& m = memo();
  std::lock_guard lock(m.mutex);
  m.prune();
  m.known[bytes.get()] = Known{bytes, std::move(hash)};
}

std::shared_ptr<const std::string> live_bytes(std::string_view hash) {
  HashMemo& m = memo();
  std::lock_guard lock(m.mutex);
  for (const auto& [address, entry] : m.known) {
    if (entry.hash != hash) continue;
    if (auto bytes = entry.bytes.lock()) return bytes;
  }
  return nullptr;
}

}  // namespace corvel
