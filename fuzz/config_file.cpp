// The settings file as it is loaded from disk and saved again, with its keys protected by the
// fixed key of private_key_home.hpp: the input is the whole file. Loading never fails and never
// writes; a file that cannot be read gives the factory settings and is moved aside, byte for
// byte, by the next save; a readable one keeps every key (opened, or kept as stored when it
// cannot be opened), and saving writes no key in the clear and reads back to the same settings.
//
// Running the target with CORVEL_FUZZ_WRITE_SEEDS=<folder> writes seed files with keys sealed
// by the fixed key into that folder.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "config/app_config.hpp"
#include "fuzz_check.hpp"
#include "platform/secret_protection.hpp"
#include "private_key_home.hpp"
#include "text/base64.hpp"

namespace {

using namespace corvel;

std::string read_whole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_whole(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// "enc:" and the base64 of a blob sealed with the fixed key.
std::string sealed_key(std::string_view plain) {
  auto blob = platform::protect(plain);
  FUZZ_CHECK(blob.has_value());
  return "enc:" + base64::encode(*blob);
}

struct Fixture {
  fuzz::PrivateKeyHome home;
  std::filesystem::path folder = home.root() / "data" / "Corvel";
  std::filesystem::path file = folder / "config.json";
};

Fixture& fixture() {
  static Fixture* made = new Fixture;
  return *made;
}

void write_seeds(const std::string& folder) {
  AppConfig config;
  config.providers.at("Anthropic").api_key = "sk-ant-api03-fuzzed-key-0123456789abcdef";
  config.providers.at("OpenAI").api_key = "sk-proj-fuzzed";
  AppConfig stored = config;
  for (auto& [label, provider] : stored.providers) {
    if (!provider.api_key.empty()) provider.api_key = sealed_key(provider.api_key);
  }
  write_whole(folder + "/sealed_keys.json", config_to_json(stored));
  // The sealed keys open again with the fixed key.
  std::filesystem::create_directories(fixture().folder);
  write_whole(fixture().file, config_to_json(stored));
  FUZZ_CHECK(AppConfig::load(fixture().file) == config);
  stored.providers.at("Gemini").api_key = "AIza-plain-key-in-the-clear";
  stored.providers.at("OpenAI").api_key = "enc:AAAA";
  stored.active_provider = ProviderKind::Ollama;
  write_whole(folder + "/plain_and_damaged_keys.json", config_to_json(stored));
  write_whole(folder + "/truncated.json", config_to_json(stored).substr(0, 200));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fixture();
  if (const char* folder = std::getenv("CORVEL_FUZZ_WRITE_SEEDS")) write_seeds(folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  Fixture& f = fixture();
  const std::string_view input = fuzz::text_of(data, size);
  std::filesystem::remove_all(f.folder);
  std::filesystem::create_directories(f.folder);
  write_whole(f.file, input);

  const AppConfig loaded = AppConfig::load(f.file);
  FUZZ_CHECK(names_in(f.folder) == std::vector<std::string>{"config.json"});
  FUZZ_CHECK(read_whole(f.file) == input);
  const auto parsed = config_from_json(input);
  if (!parsed) {
    FUZZ_CHECK(loaded.unreadable_file.has_value());
    FUZZ_CHECK(loaded == AppConfig::default_config());
  } else {
    FUZZ_CHECK(!loaded.unreadable_file.has_value());
    FUZZ_CHECK(loaded.active_provider == parsed->active_provider);
    for (const auto& [label, provider] : parsed->providers) {
      const ProviderConfig& got = loaded.providers.at(label);
      const auto unopened = loaded.unopened_keys.find(label);
      if (!provider.api_key.starts_with("enc:")) {
        FUZZ_CHECK(got.api_key == provider.api_key);
        FUZZ_CHECK(unopened == loaded.unopened_keys.end());
      } else if (unopened != loaded.unopened_keys.end()) {
        FUZZ_CHECK(got.api_key.empty());
        FUZZ_CHECK(unopened->second.stored == provider.api_key);
        FUZZ_CHECK(!unopened->second.reason.empty());
      }
      FUZZ_CHECK(got.kind == provider.kind && got.base_url == provider.base_url &&
                 got.model == provider.model && got.max_tokens == provider.max_tokens);
    }
    FUZZ_CHECK(loaded.providers.contains(std::string(label_of(loaded.active_provider))));
  }

  AppConfig saving = loaded;
  const auto saved = saving.save(f.file);
  FUZZ_CHECK(saved.has_value());
  FUZZ_CHECK(!saving.unreadable_file.has_value());
  std::vector<std::string> expected_names = {"config.json", "config.json.lock"};
  if (parsed) {
    FUZZ_CHECK(!saved->has_value());
  } else {
    // The unreadable file is kept aside exactly as it was.
    FUZZ_CHECK(saved->has_value());
    FUZZ_CHECK((**saved).parent_path() == f.folder);
    FUZZ_CHECK(read_whole(**saved) == input);
    expected_names.push_back((**saved).filename().string());
    std::sort(expected_names.begin(), expected_names.end());
  }
  FUZZ_CHECK(names_in(f.folder) == expected_names);

  // No key in the clear: each stored key is empty, sealed, or an unopened one kept as it was.
  const std::string written = read_whole(f.file);
  const nlohmann::json file = nlohmann::json::parse(written);
  for (const auto& [label, entry] : file.at("providers").items()) {
    const std::string key = entry.at("api_key").get<std::string>();
    const auto unopened = loaded.unopened_keys.find(label);
    if (unopened != loaded.unopened_keys.end()) {
      FUZZ_CHECK(key == unopened->second.stored);
    } else {
      FUZZ_CHECK(key.empty() || key.starts_with("enc:"));
    }
  }
  const AppConfig again = AppConfig::load(f.file);
  FUZZ_CHECK(!again.unreadable_file.has_value());
  FUZZ_CHECK(again == loaded);
  return 0;
}
