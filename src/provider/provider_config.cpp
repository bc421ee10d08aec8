/*
 * Maps each provider kind to its JSON name, its display label and its suggested models, and builds
 * a kind's factory settings from its base URL, its first suggested model and a 4096-token limit.
 */
#include "provider/provider_config.hpp"

namespace corvel {

std::string_view json_name_of(ProviderKind kind) {
  switch (kind) {
    case ProviderKind::Anthropic:
      return "Anthropic";
    case ProviderKind::OpenAi:
      return "OpenAi";
    case ProviderKind::Gemini:
      return "Gemini";
    case ProviderKind::Ollama:
      return "Ollama";
  }
  // Reached only for a value outside the enum; it falls back to the first kind's name rather than
  // an empty view.
  return "Anthropic";
}

std::string_view label_of(ProviderKind kind) {
  // Only OpenAi is shown differently from its JSON name.
  return kind == ProviderKind::OpenAi ? "OpenAI" : json_name_of(kind);
}

std::optional<ProviderKind> provider_kind_from_json_name(std::string_view name) {
  // An exact, case-sensitive match over the four kinds, so "openai" yields no kind.
  for (ProviderKind kind : kAllProviderKinds) {
    if (json_name_of(kind) == name) return kind;
  }
  return std::nullopt;
}

std::vector<std::string> default_models(ProviderKind kind) {
  switch (kind) {
    case ProviderKind::Anthropic:
      return {"claude-sonnet-4-6", "claude-opus-4-6", "claude-haiku-4-5-20251001"};
    case ProviderKind::OpenAi:
      return {"gpt-4.1", "gpt-4.1-mini", "o3", "o4-mini", "codex-mini"};
    case ProviderKind::Gemini:
      return {"gemini-2.5-pro", "gemini-2.5-flash"};
    case ProviderKind::Ollama:
      return {"llama3.3", "mistral", "deepseek-r1", "qwen3"};
  }
  return {};
}

ProviderConfig ProviderConfig::new_for(ProviderKind kind) {
  ProviderConfig config;
  config.kind = kind;
  switch (kind) {
    case ProviderKind::Anthropic:
      config.base_url = "https://api.anthropic.com";
      break;
    case ProviderKind::OpenAi:
      config.base_url = "https://api.openai.com";
      break;
    case ProviderKind::Gemini:
      config.base_url = "https://generativelanguage.googleapis.com";
      break;
    case ProviderKind::Ollama:
      config.base_url = "http://127.0.0.1:11434";
      break;
  }
  // front() relies on each kind's list above being non-empty.
  config.model = default_models(kind).front();
  config.max_tokens = 4096;
  return config;
}

}  // namespace corvel
