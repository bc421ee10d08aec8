#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "app/jobs.hpp"
#include "app/settings_actions.hpp"
#include "latex/toolchain.hpp"
#include "support/loopback_socket.hpp"
#include "ui/headless.hpp"
#include "ui_test_support.hpp"

namespace corvel {
namespace {

class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.view.show_start_dialog = false;
    app_.view.show_settings = true;
    harness_.frame();
  }

  // Frames until the work the window started on the runtime has come back.
  void wait_for_jobs() {
    ASSERT_TRUE(testing::frames_until(harness_, [&] { return app_.jobs.empty(); }));
  }

  // Opens a provider's section by its title row.
  void open(const char* title) { ASSERT_TRUE(harness_.click(title)); }

  testing::TempHome home_;
  testing::EnteredRuntime runtime_;
  CorvelApp app_ = testing::fresh_app();
  ui::HeadlessUi harness_{app_};
};

TEST_F(Settings, SectionsStartClosedAndOllamaHasNoKeyField) {
  for (const char* title : {"Anthropic", "OpenAI", "Gemini", "Ollama"}) {
    EXPECT_NE(harness_.find(title), nullptr) << title;
  }
  EXPECT_EQ(harness_.find("base_url_Anthropic"), nullptr);

  for (const char* title : {"Anthropic", "OpenAI", "Gemini", "Ollama"}) {
    open(title);
    EXPECT_NE(harness_.find(std::string("base_url_") + title), nullptr) << title;
    EXPECT_NE(harness_.find(std::string("model_") + title), nullptr) << title;
    EXPECT_NE(harness_.find(std::string("max_tokens_") + title), nullptr) << title;
    const bool local = std::string_view(title) == "Ollama";
    EXPECT_EQ(harness_.find(std::string("api_key_") + title) != nullptr, !local) << title;
    EXPECT_EQ(harness_.find("Detect local models") != nullptr, local) << title;
    open(title);  // and closed again
  }
}

TEST_F(Settings, BuildFilesSayWhereTheyAreAndGoAtExitUnlessTurnedOff) {
  open("Build files");
  const ui::WidgetRecord* box = harness_.find("Remove build files when Corvel closes");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(app_.config.remove_build_files_on_exit);
  const std::string folder = build_root().string();
  const bool named = std::any_of(ui::widget_records().begin(), ui::widget_records().end(),
                                 [&](const ui::WidgetRecord& record) {
                                   return record.label.find(folder) != std::string::npos;
                                 });
  EXPECT_TRUE(named) << folder;
  ASSERT_TRUE(harness_.click("Remove build files when Corvel closes"));
  EXPECT_FALSE(app_.config.remove_build_files_on_exit);
}

TEST_F(Settings, KeyFieldIsMaskedAndSaysWhereTheKeyIsKept) {
  open("OpenAI");
  ASSERT_TRUE(harness_.type_into("api_key_OpenAI", "sk-test-123"));
  EXPECT_EQ(app_.config.providers["OpenAI"].api_key, "sk-test-123");
  // No session bus in the test: the key is protected with the key file.
  ASSERT_TRUE(app_.api_key_storage.has_value());
  EXPECT_NE(app_.api_key_storage->find("key file"), std::string::npos);
  EXPECT_NE(app_.api_key_storage->find(home_.root().string()), std::string::npos);
}

TEST_F(Settings, MaxTokensTypedOutsideTheRangeIsClamped) {
  open("Anthropic");
  const struct {
    const char* typed;
    std::uint32_t kept;
  } cases[] = {{"10", 256}, {"100000", 32768}, {"2048", 2048}};
  for (const auto& each : cases) {
    ASSERT_TRUE(harness_.type_into("max_tokens_Anthropic", each.typed));
    harness_.press_key(257);
    EXPECT_EQ(app_.config.providers["Anthropic"].max_tokens, each.kept) << each.typed;
  }
}

TEST_F(Settings, QuickSelectSetsTheSectionsModel) {
  open("Gemini");
  EXPECT_NE(harness_.find("gemini-2.5-pro"), nullptr);
  ASSERT_TRUE(harness_.click("gemini-2.5-flash"));
  EXPECT_EQ(app_.config.providers["Gemini"].model, "gemini-2.5-flash");
  EXPECT_NE(app_.config.providers["Anthropic"].model, "gemini-2.5-flash");
}

TEST_F(Settings, DetectLocalModelsTakesTheFirstReported) {
  testing::LoopbackModelServer server;
  server.set_models({"qwen3:8b", "llama3.3:latest", "mistral:7b"});
  app_.config.providers["Ollama"].base_url = server.base_url();
  open("Ollama");
  ASSERT_TRUE(harness_.click("Detect local models"));
  // The window asks on the runtime and keeps drawing meanwhile.
  ASSERT_TRUE(app_.jobs.contains(JobKind::Models));
  EXPECT_EQ(app_.jobs.at(JobKind::Models).note, "Asking Ollama for its models...");
  wait_for_jobs();
  EXPECT_EQ(app_.config.providers["Ollama"].model, "qwen3:8b");
  EXPECT_EQ(app_.status.text(), "Detected 3 Ollama model(s).");

  server.set_models({});
  ASSERT_TRUE(harness_.click("Detect local models"));
  wait_for_jobs();
  EXPECT_EQ(app_.config.providers["Ollama"].model, "qwen3:8b");
  EXPECT_EQ(app_.status.text(), "Ollama is reachable but no local models were found.");
}

TEST_F(Settings, DetectLocalModelsReportsAnUnreachableServer) {
  const std::string model = app_.config.providers["Ollama"].model;
  app_.config.providers["Ollama"].base_url =
      "http://127.0.0.1:" + std::to_string(testing::closed_port());
  open("Ollama");
  ASSERT_TRUE(harness_.click("Detect local models"));
  wait_for_jobs();
  EXPECT_TRUE(app_.status.text().starts_with("Cannot reach Ollama: ")) << app_.status.text();
  EXPECT_EQ(app_.config.providers["Ollama"].model, model);
}

TEST_F(Settings, DetectLocalModelsGivesUpOnAServerThatNeverAnswers) {
  // Accepts the connection and says nothing.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  app_.config.providers["Ollama"].base_url =
      "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  open("Ollama");

  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(harness_.click("Detect local models"));
  wait_for_jobs();
  const auto waited = std::chrono::steady_clock::now() - start;
  ::close(listener);
  EXPECT_FALSE(app_.status.text().starts_with("Detected")) << app_.status.text();
  // The request is bounded (three seconds); the window must not wait for ever.
  EXPECT_LT(waited, std::chrono::seconds(60));
}

TEST_F(Settings, DetectWithoutAnOllamaEntrySaysSo) {
  open("Ollama");
  app_.config.providers.erase("Ollama");
  harness_.frame();
  // The open section is empty without its entry.
  EXPECT_EQ(harness_.find("Detect local models"), nullptr);
  EXPECT_EQ(harness_.find("base_url_Ollama"), nullptr);
  start_model_detection(app_);
  EXPECT_EQ(app_.status.text(), "Ollama provider is not configured.");
}

TEST_F(Settings, CloseKeepsEditsForTheRunAndOnlySaveKeepsThemAfterARestart) {
  open("Anthropic");
  ASSERT_TRUE(harness_.type_into("api_key_Anthropic", "sk-ant-secret"));
  open("Anthropic");  // folded away again, so the buttons below are in view
  ASSERT_TRUE(harness_.click("Close"));
  EXPECT_FALSE(app_.view.show_settings);
  EXPECT_EQ(app_.config.providers["Anthropic"].api_key, "sk-ant-secret");
  // A restart reads the file: nothing was saved.
  EXPECT_EQ(AppConfig::load().providers["Anthropic"].api_key, "");

  app_.view.show_settings = true;
  ASSERT_TRUE(harness_.click("Save settings"));
  wait_for_jobs();
  EXPECT_EQ(app_.status.text(), "Settings saved.");
  EXPECT_EQ(AppConfig::load().providers["Anthropic"].api_key, "sk-ant-secret");
}

TEST_F(Settings, SaveFailureIsReportedAndEditsStay) {
  // A file where the settings folder should be.
  std::filesystem::create_directories(home_.root() / "data");
  { std::ofstream blocker(home_.root() / "data" / "Corvel"); }
  app_.config.providers["Gemini"].model = "edited";
  ASSERT_TRUE(harness_.click("Save settings"));
  wait_for_jobs();
  EXPECT_TRUE(app_.status.text().starts_with("Settings save failed: ")) << app_.status.text();
  EXPECT_EQ(app_.config.providers["Gemini"].model, "edited");
}

TEST_F(Settings, RefreshToolStatusUpdatesBothLinesAndTheStatus) {
  app_.latex_tools = LatexToolStatus{};
  ASSERT_TRUE(harness_.click("LaTeX Toolchain"));
  ASSERT_TRUE(harness_.click("Refresh tool status"));
  wait_for_jobs();
  EXPECT_EQ(app_.latex_tools, tool_status());
  EXPECT_TRUE(app_.status.text().starts_with("LaTeX tools: latexmk ")) << app_.status.text();
  // TeX Live is installed here.
  EXPECT_TRUE(app_.latex_tools.pdflatex);
  EXPECT_NE(app_.status.text().find("pdflatex yes"), std::string::npos) << app_.status.text();
}

}  // namespace
}  // namespace corvel
