// The provider settings file, with its keys protected by the key file (no session bus here).

#include "config/app_config.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "provider/provider_config_json.hpp"
#include "support/private_home.hpp"
#include "support/processes.hpp"

namespace corvel {
namespace {

using ::testing::HasSubstr;
using testing::mode_of;
using testing::read_bytes;
using ::testing::StartsWith;
using testing::write_bytes;

// A valid file with the given active provider and provider entries (JSON text of each).
std::string config_text(const std::string& active, const std::string& providers) {
  return "{\n  \"active_provider\": \"" + active + "\",\n  \"providers\": {" + providers + "}\n}";
}

std::string entry(const std::string& label, const std::string& kind, const std::string& key = "",
                  const std::string& max_tokens = "4096") {
  return "\"" + label + "\": {\"kind\": \"" + kind +
         "\", \"base_url\": \"https://example.test\", \"api_key\": \"" + key +
         "\", \"model\": \"m\", \"max_tokens\": " + max_tokens + "}";
}

class AppConfigTest : public testing::PrivateHome {
 protected:
  std::filesystem::path path() const { return data_home() / "Corvel" / "config.json"; }
  void write_config(const std::string& text) {
    std::filesystem::create_directories(path().parent_path());
    write_bytes(path(), text);
  }
};

TEST_F(AppConfigTest, PathFollowsTheDataFolder) {
  EXPECT_EQ(config_path(), path());
  env_.set("XDG_DATA_HOME", std::nullopt);
  env_.set("HOME", std::nullopt);
  EXPECT_EQ(config_path(), std::filesystem::path("Corvel/config.json"));
}

TEST_F(AppConfigTest, DefaultHasFourFactoryProvidersAnthropicActive) {
  const AppConfig config = AppConfig::default_config();
  EXPECT_EQ(config.active_provider, ProviderKind::Anthropic);
  ASSERT_EQ(config.providers.size(), 4u);
  for (ProviderKind kind : kAllProviderKinds) {
    EXPECT_EQ(config.providers.at(std::string(label_of(kind))), ProviderConfig::new_for(kind));
  }
  EXPECT_EQ(config.active_config(), ProviderConfig::new_for(ProviderKind::Anthropic));
}

TEST_F(AppConfigTest, MissingFileLoadsTheDefaultAndWritesNothing) {
  EXPECT_EQ(AppConfig::load(path()), AppConfig::default_config());
  EXPECT_FALSE(std::filesystem::exists(path().parent_path()));
  EXPECT_FALSE(std::filesystem::exists(key_file()));
}

TEST_F(AppConfigTest, RoundTripKeepsKeysAndNeverWritesThemInTheClear) {
  AppConfig config = AppConfig::default_config();
  config.active_provider = ProviderKind::Gemini;
  config.providers["Anthropic"].api_key = "sk-ant-secret-0001";
  config.providers["Gemini"].api_key = "AIza-secret-0002";
  config.providers["Gemini"].max_tokens = 0;
  config.providers["Ollama"].base_url = "http://localhost:11434";

  ASSERT_TRUE(config.save(path()));
  const std::string text = read_bytes(path());
  EXPECT_EQ(text.find("sk-ant-secret-0001"), std::string::npos);
  EXPECT_EQ(text.find("AIza-secret-0002"), std::string::npos);
  EXPECT_THAT(text, HasSubstr("\"api_key\": \"enc:"));
  EXPECT_THAT(text, HasSubstr("\"api_key\": \"\""));  // empty keys stay empty
  EXPECT_THAT(text, StartsWith("{\n  \"active_provider\": \"Gemini\",\n  \"providers\": {"));
  EXPECT_NE(text.back(), '\n');
  EXPECT_EQ(mode_of(path()), 0600u);

  EXPECT_EQ(AppConfig::load(path()), config);
}

TEST_F(AppConfigTest, OpenAiKindIsStoredUnderTheOpenAILabel) {
  AppConfig config = AppConfig::default_config();
  config.active_provider = ProviderKind::OpenAi;
  ASSERT_TRUE(config.save(path()));
  const std::string text = read_bytes(path());
  EXPECT_THAT(text, HasSubstr("\"active_provider\": \"OpenAi\""));
  EXPECT_THAT(text, HasSubstr("\"OpenAI\": {\n      \"kind\": \"OpenAi\","));

  write_config(config_text(
      "OpenAi", entry("OpenAI", "OpenAi", "sk-plain") + ", " + entry("Anthropic", "Anthropic")));
  const AppConfig loaded = AppConfig::load(path());
  EXPECT_EQ(loaded.active_config().kind, ProviderKind::OpenAi);
  EXPECT_EQ(loaded.active_config().api_key, "sk-plain");
}

TEST_F(AppConfigTest, MalformedFilesLoadAsTheDefault) {
  const std::string good_entries = entry("Anthropic", "Anthropic");
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"not JSON", "{\"active_provider\": "},
      {"not an object", "[]"},
      {"no providers", "{\"active_provider\": \"Anthropic\"}"},
      {"no active provider", "{\"providers\": {" + good_entries + "}}"},
      {"unknown active kind", config_text("Claude", good_entries)},
      {"label instead of JSON name", config_text("OpenAI", good_entries)},
      {"unknown entry kind", config_text("Anthropic", entry("Anthropic", "Mistral"))},
      {"providers not an object", "{\"active_provider\": \"Anthropic\", \"providers\": []}"},
      {"entry without max_tokens",
       config_text("Anthropic",
                   "\"Anthropic\": {\"kind\": \"Anthropic\", \"base_url\": \"u\", "
                   "\"api_key\": \"\", \"model\": \"m\"}")},
      {"entry without api_key",
       config_text("Anthropic",
                   "\"Anthropic\": {\"kind\": \"Anthropic\", \"base_url\": \"u\", "
                   "\"model\": \"m\", \"max_tokens\": 1}")},
      {"negative max_tokens", config_text("Anthropic", entry("Anthropic", "Anthropic", "", "-1"))},
      {"fractional max_tokens",
       config_text("Anthropic", entry("Anthropic", "Anthropic", "", "1.5"))},
      {"max_tokens past 32 bits",
       config_text("Anthropic", entry("Anthropic", "Anthropic", "", "4294967296"))},
      {"max_tokens as text",
       config_text("Anthropic", entry("Anthropic", "Anthropic", "", "\"1\""))},
      {"duplicate member",
       "{\"active_provider\": \"Anthropic\", \"active_provider\": \"Gemini\", \"providers\": {}}"},
      {"build-file choice not a boolean", "{\"active_provider\": \"Anthropic\", \"providers\": {" +
                                              good_entries +
                                              "}, \"remove_build_files_on_exit\": \"no\"}"},
      {"content after a NUL byte",
       config_text("Anthropic", good_entries) + std::string(1, '\0') + "{\"x\": 1}"},
  };
  for (const auto& [name, text] : cases) {
    write_config(text);
    const AppConfig loaded = AppConfig::load(path());
    EXPECT_EQ(loaded, AppConfig::default_config()) << name;
    EXPECT_TRUE(loaded.unreadable_file) << name;
    EXPECT_EQ(read_bytes(path()), text) << name << ": a rejected file is not rewritten";
  }
}

// A damaged file may still hold the user's keys: the next save keeps it aside and says where.
TEST_F(AppConfigTest, SavingOverAnUnreadableFileKeepsItAside) {
  const std::string damaged =
      config_text("Anthropic", entry("Anthropic", "Anthropic", "enc:AAAA")) +
      ",";  // one stray byte
  write_config(damaged);
  AppConfig loaded = AppConfig::load(path());
  ASSERT_TRUE(loaded.unreadable_file);
  EXPECT_THAT(*loaded.unreadable_file, HasSubstr("invalid JSON"));

  auto saved = loaded.save(path());
  ASSERT_TRUE(saved) << saved.error();
  ASSERT_TRUE(saved->has_value()) << "the damaged file was overwritten";
  EXPECT_EQ((*saved)->parent_path(), path().parent_path());
  EXPECT_THAT((*saved)->filename().string(), StartsWith("config.json.unreadable-"));
  EXPECT_EQ(read_bytes(**saved), damaged);
  EXPECT_EQ(AppConfig::load(path()), loaded);

  // Once saved, the file is readable again: the next save replaces it as usual.
  auto again = loaded.save(path());
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->has_value());
  EXPECT_EQ(
      testing::names_in(path().parent_path()),
      (std::vector<std::string>{"config.json", "config.json.lock", (*saved)->filename().string()}));
}

// Two windows saving their settings at once: one writer at a time, and no save fails.
TEST_F(AppConfigTest, TwoProcessesSavingInALoopNeverFail) {
  AppConfig config;
  config.providers.at("OpenAI").api_key = "sk-race-4242";
  ASSERT_TRUE(config.save(path()));
  const testing::SaveRace race =
      testing::race_two_processes(std::chrono::seconds(3), [&] { return config.save(path()); });
  EXPECT_EQ(race.failures, 0) << race.first_failure << " (" << race.saves << " saves)";
  EXPECT_GT(race.saves, 20);
  EXPECT_EQ(AppConfig::load(path()), config);
  EXPECT_EQ(testing::names_in(path().parent_path()),
            (std::vector<std::string>{"config.json", "config.json.lock"}));
}

// A settings lock that cannot be taken refuses the save; the file stays as it was.
TEST_F(AppConfigTest, ASaveWhoseLockCannotBeTakenIsRefused) {
  AppConfig config;
  ASSERT_TRUE(config.save(path()));
  const std::string before = read_bytes(path());
  std::filesystem::remove(path().string() + ".lock");
  std::filesystem::create_directories(path().string() + ".lock");
  config.active_provider = ProviderKind::Gemini;
  auto saved = config.save(path());
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "the settings file's lock could not be taken (Is a directory)");
  EXPECT_EQ(read_bytes(path()), before);
}

TEST_F(AppConfigTest, AcceptedValuesAreKeptAsTheyAre) {
  write_config(config_text("Ollama", entry("Ollama", "Ollama", "", "0") + ", " +
                                         entry("Mine", "OpenAi", "", "4294967295")));
  const AppConfig loaded = AppConfig::load(path());
  EXPECT_EQ(loaded.active_provider, ProviderKind::Ollama);
  ASSERT_EQ(loaded.providers.size(), 2u);
  EXPECT_EQ(loaded.providers.at("Ollama").max_tokens, 0u);
  EXPECT_EQ(loaded.providers.at("Mine").max_tokens, 4294967295u);
  EXPECT_EQ(loaded.providers.at("Mine").kind, ProviderKind::OpenAi);
}

TEST_F(AppConfigTest, TheImportLimitIsReadWhenValidAndWrittenOnlyWhenChanged) {
  const std::string providers = "\"providers\": {}";
  for (const auto& [member, expected] :
       std::vector<std::pair<std::string, std::uint64_t>>{{"\"import_limit_mb\": 500, ", 500},
                                                          {"\"import_limit_mb\": 0, ", 200},
                                                          {"\"import_limit_mb\": -3, ", 200},
                                                          {"\"import_limit_mb\": \"big\", ", 200},
                                                          {"", 200}}) {
    write_config("{" + member + "\"active_provider\": \"Anthropic\", " + providers + "}");
    EXPECT_EQ(AppConfig::load(path()).import_limit_mb, expected) << member;
  }
  AppConfig config;
  ASSERT_TRUE(config.save(path()));
  EXPECT_EQ(read_bytes(path()).find("import_limit_mb"), std::string::npos);
  config.import_limit_mb = 1024;
  ASSERT_TRUE(config.save(path()));
  EXPECT_EQ(AppConfig::load(path()).import_limit_mb, 1024u);
}

TEST_F(AppConfigTest, ExtraMembersLoadAndAreDroppedOnSave) {
  write_config(
      "{\"theme\": \"dark\", \"active_provider\": \"Anthropic\", \"providers\": {\"Anthropic\": "
      "{\"kind\": \"Anthropic\", \"base_url\": \"u\", \"api_key\": \"\", \"model\": \"m\", "
      "\"max_tokens\": 7, \"temperature\": 0.2}}}");
  AppConfig loaded = AppConfig::load(path());
  EXPECT_EQ(loaded.active_config().max_tokens, 7u);
  ASSERT_TRUE(loaded.save(path()));
  const std::string text = read_bytes(path());
  EXPECT_EQ(text.find("theme"), std::string::npos);
  EXPECT_EQ(text.find("temperature"), std::string::npos);
  EXPECT_EQ(AppConfig::load(path()), loaded);
}

TEST_F(AppConfigTest, TheSpellingDictionaryChoiceIsKeptAndMayBeAbsent) {
  write_config(config_text("Anthropic", entry("Anthropic", "Anthropic")));
  AppConfig loaded = AppConfig::load(path());
  EXPECT_EQ(loaded.spelling_dictionary, "");  // a file from before the choice existed
  loaded.spelling_dictionary = "en_GB";
  ASSERT_TRUE(loaded.save(path()));
  EXPECT_EQ(AppConfig::load(path()).spelling_dictionary, "en_GB");
  write_config("{\"active_provider\": \"Anthropic\", \"providers\": {" +
               entry("Anthropic", "Anthropic") + "}, \"spelling_dictionary\": 3}");
  EXPECT_TRUE(AppConfig::load(path()).unreadable_file);  // a malformed choice: the default config
}

// On unless the file says otherwise; written only when off, so older files write back as they
// were.
TEST_F(AppConfigTest, RemovingBuildFilesIsOnUnlessTurnedOff) {
  EXPECT_TRUE(AppConfig::default_config().remove_build_files_on_exit);
  const std::string older = config_text("Anthropic", entry("Anthropic", "Anthropic"));
  EXPECT_EQ(config_to_json(*config_from_json(older)).find("remove_build_files"), std::string::npos);
  write_config(older);
  AppConfig loaded = AppConfig::load(path());
  EXPECT_TRUE(loaded.remove_build_files_on_exit);
  loaded.remove_build_files_on_exit = false;
  ASSERT_TRUE(loaded.save(path()));
  EXPECT_THAT(read_bytes(path()), HasSubstr("\"remove_build_files_on_exit\": false"));
  EXPECT_FALSE(AppConfig::load(path()).remove_build_files_on_exit);
  EXPECT_NE(AppConfig::load(path()), AppConfig::default_config());
}

TEST_F(AppConfigTest, PlainKeyIsAcceptedAndProtectedOnTheNextSave) {
  write_config(config_text("Anthropic", entry("Anthropic", "Anthropic", "sk-ant-plain-777")));
  AppConfig loaded = AppConfig::load(path());
  EXPECT_EQ(loaded.active_config().api_key, "sk-ant-plain-777");
  EXPECT_THAT(read_bytes(path()), HasSubstr("sk-ant-plain-777"));  // not rewritten by loading

  ASSERT_TRUE(loaded.save(path()));
  EXPECT_EQ(read_bytes(path()).find("sk-ant-plain-777"), std::string::npos);
  EXPECT_EQ(AppConfig::load(path()).active_config().api_key, "sk-ant-plain-777");
}

TEST_F(AppConfigTest, MissingActiveEntryIsAddedWithFactorySettings) {
  write_config(config_text("Gemini", entry("Anthropic", "Anthropic")));
  AppConfig loaded = AppConfig::load(path());
  EXPECT_EQ(loaded.providers.size(), 2u);
  EXPECT_EQ(loaded.active_config(), ProviderConfig::new_for(ProviderKind::Gemini));

  write_config(config_text("Ollama", ""));
  loaded = AppConfig::load(path());
  ASSERT_EQ(loaded.providers.size(), 1u);
  EXPECT_EQ(loaded.active_config_mut(), ProviderConfig::new_for(ProviderKind::Ollama));
}

TEST_F(AppConfigTest, ActiveConfigFallsBackAndMutCreates) {
  AppConfig config;
  config.active_provider = ProviderKind::Ollama;
  config.providers = {{"Gemini", ProviderConfig::new_for(ProviderKind::Gemini)},
                      {"Anthropic", ProviderConfig::new_for(ProviderKind::Anthropic)}};
  // The first entry met walking the map.
  EXPECT_EQ(config.active_config().kind, ProviderKind::Anthropic);
  config.providers.clear();
  EXPECT_EQ(config.active_config(), ProviderConfig::new_for(ProviderKind::Ollama));
  config.active_config_mut().model = "qwen3";
  EXPECT_EQ(config.providers.at("Ollama").model, "qwen3");
}

TEST_F(AppConfigTest, KeyThatCannotBeOpenedIsKeptNotLost) {
  AppConfig config = AppConfig::default_config();
  config.providers["Anthropic"].api_key = "sk-ant-kept-555";
  config.providers["OpenAI"].api_key = "sk-openai-kept-666";
  ASSERT_TRUE(config.save(path()));
  const std::string key_bytes = read_bytes(key_file());
  std::filesystem::rename(key_file(), root() / "key-elsewhere");  // e.g. a restore in progress

  AppConfig loaded = AppConfig::load(path());
  EXPECT_EQ(loaded.active_config().api_key, "");
  ASSERT_EQ(loaded.unopened_keys.size(), 2u);
  EXPECT_THAT(loaded.unopened_keys.at("Anthropic").reason, HasSubstr("Decryption failed: "));

  // Saving with the key untouched writes the stored form back; a newly typed key replaces it.
  std::filesystem::rename(root() / "key-elsewhere", key_file());
  loaded.providers["OpenAI"].api_key = "sk-openai-new-888";
  ASSERT_TRUE(loaded.save(path()));
  EXPECT_THAT(read_bytes(path()), HasSubstr(loaded.unopened_keys.at("Anthropic").stored));
  const AppConfig reloaded = AppConfig::load(path());
  EXPECT_TRUE(reloaded.unopened_keys.empty());
  EXPECT_EQ(reloaded.providers.at("Anthropic").api_key, "sk-ant-kept-555");
  EXPECT_EQ(reloaded.providers.at("OpenAI").api_key, "sk-openai-new-888");
  EXPECT_EQ(read_bytes(key_file()), key_bytes);
}

TEST_F(AppConfigTest, SaveFailuresAreReportedAndNeverWriteKeysInTheClear) {
  AppConfig config = AppConfig::default_config();
  config.providers["Anthropic"].api_key = "sk-ant-never-clear";
  // No key file can be made: the key is not written at all.
  write_bytes(config_home() / "Corvel", "not a folder");
  auto saved = config.save(path());
  ASSERT_FALSE(saved);
  EXPECT_THAT(saved.error(), StartsWith("Encryption failed: "));
  EXPECT_FALSE(std::filesystem::exists(path()));

  write_bytes(data_home() / "Corvel", "not a folder");
  auto no_folder = AppConfig::default_config().save(path());
  ASSERT_FALSE(no_folder);
  EXPECT_EQ(no_folder.error(), "Not a directory (os error 20)");
}

TEST(ProviderConfigJson, FactoryOpenAiWritesAllFiveMembersInOrder) {
  EXPECT_EQ(provider_config_to_json(ProviderConfig::new_for(ProviderKind::OpenAi)).dump(),
            "{\"kind\":\"OpenAi\",\"base_url\":\"https://api.openai.com\",\"api_key\":\"\","
            "\"model\":\"gpt-4.1\",\"max_tokens\":4096}");
  for (ProviderKind kind : kAllProviderKinds) {
    ProviderConfig config = ProviderConfig::new_for(kind);
    config.api_key = "k";
    auto back =
        provider_config_from_json(nlohmann::json::parse(provider_config_to_json(config).dump()));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, config);
  }
}

TEST(ProviderConfigJson, MissingMemberIsNamed) {
  auto parsed = provider_config_from_json(
      nlohmann::json::parse(R"({"kind": "Gemini", "base_url": "u", "api_key": "", "model": "m"})"));
  ASSERT_FALSE(parsed);
  EXPECT_EQ(parsed.error(), "missing field `max_tokens`");
}

}  // namespace
}  // namespace corvel

namespace corvel {
namespace {

// The check's settings are written only once they differ from the default, so a file written
// before they existed reads and writes back alike; a wrong type is named.
TEST(SubmissionCheckSettingsJson, WrittenOnlyWhenSetAndReadBack) {
  AppConfig config = AppConfig::default_config();
  const std::string plain = config_to_json(config);
  EXPECT_EQ(plain.find("submission_check"), std::string::npos) << plain;

  config.submission_check.double_blind = true;
  config.submission_check.limits.pages_without_references = 8;
  config.submission_check.limits.abstract_words = 250;
  const std::string text = config_to_json(config);
  EXPECT_NE(text.find("\"submission_check\": {\n    \"double_blind\": true,\n"
                      "    \"pages_without_references\": 8,\n    \"words\": null,\n"
                      "    \"abstract_words\": 250\n  }"),
            std::string::npos)
      << text;
  const auto read = config_from_json(text);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->submission_check, config.submission_check);

  for (const char* bad : {R"("submission_check": [])", R"("submission_check": {"words": -3})",
                          R"("submission_check": {"double_blind": "yes"})"}) {
    const std::string with = plain.substr(0, plain.rfind('}')) + ", " + bad + "}";
    const auto refused = config_from_json(with);
    ASSERT_FALSE(refused) << bad;
    EXPECT_NE(refused.error().find("submission_check"), std::string::npos) << refused.error();
  }
}

}  // namespace
}  // namespace corvel
