#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvel {

enum class ProviderKind { Anthropic, OpenAi, Gemini, Ollama };
inline constexpr std::array<ProviderKind, 4> kAllProviderKinds = {
    ProviderKind::Anthropic, ProviderKind::OpenAi, ProviderKind::Gemini, ProviderKind::Ollama};

// "OpenAi": how a kind is written in the "kind" member of a provider's settings.
std::string_view json_name_of(ProviderKind kind);
std::optional<ProviderKind> provider_kind_from_json_name(std::string_view name);
// "OpenAI": the name shown to the user and the key of the kind's settings in the config file.
std::string_view label_of(ProviderKind kind);

// The suggested model names of a kind; the first is the factory model.
std::vector<std::string> default_models(ProviderKind kind);

struct ProviderConfig {
  ProviderKind kind = ProviderKind::Anthropic;
  std::string base_url;
  std::string api_key;
  std::string model;
  std::uint32_t max_tokens = 4096;

  // The factory settings of a kind (`new` in other tongues; a keyword here).
  static ProviderConfig new_for(ProviderKind kind);

  bool operator==(const ProviderConfig&) const = default;
};

}  // namespace corvel
