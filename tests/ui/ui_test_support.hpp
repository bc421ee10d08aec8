#pragma once

// What the window tests share: a scratch data folder per test (the real user's folders and
// keyring are never touched), the runtime the window enters, and a real HTTP server on
// 127.0.0.1 that speaks the local model server's protocol and records what it was sent.

#include <httplib.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/corvel_app.hpp"
#include "app/jobs.hpp"
#include "app/status.hpp"
#include "concurrency/runtime.hpp"
#include "model/sample.hpp"
#include "support/temp_home.hpp"
#include "ui/headless.hpp"
#include "vault/vault.hpp"

namespace corvel::testing {

// The runtime the window's thread has entered, as in the program.
class EnteredRuntime {
 public:
  EnteredRuntime()
      : runtime_(std::move(concurrency::Runtime::create().value())), guard_(runtime_->enter()) {}

 private:
  std::unique_ptr<concurrency::Runtime> runtime_;
  concurrency::Runtime::EnterGuard guard_;
};

// Folds in every job the app runs, waiting for each: what a window does over its next frames.
inline void finish_jobs(CorvelApp& app) {
  while (poll_jobs(app)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// One scripted answer: its text pieces, and whether the stream pauses after the first piece
// until release() is called.
struct ScriptedAnswer {
  std::vector<std::string> pieces;
  bool hold_after_first = false;
  // The model version each chunk names, as a real server's do.
  std::string model = kServedModel;

  static constexpr const char* kServedModel = "llama3.2:3b-instruct-q4_K_M";
};

class LoopbackModelServer {
 public:
  LoopbackModelServer() {
    server_.Get("/api/tags", [this](const httplib::Request&, httplib::Response& response) {
      nlohmann::json models = nlohmann::json::array();
      std::lock_guard lock(mutex_);
      for (const std::string& name : models_) models.push_back({{"name", name}, {"size", 1}});
      response.set_content(nlohmann::json{{"models", models}}.dump(), "application/json");
    });
    server_.Post("/v1/chat/completions",
                 [this](const httplib::Request& request, httplib::Response& response) {
                   answer(request, response);
                 });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackModelServer() {
    release();
    server_.stop();
    thread_.join();
  }
  LoopbackModelServer(const LoopbackModelServer&) = delete;
  LoopbackModelServer& operator=(const LoopbackModelServer&) = delete;

  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  void set_models(std::vector<std::string> models) {
    std::lock_guard lock(mutex_);
    models_ = std::move(models);
  }
  // Answers for the next chat requests, in order; later requests answer "Hello world".
  void script(ScriptedAnswer answer) {
    std::lock_guard lock(mutex_);
    scripts_.push_back(std::move(answer));
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    wake_.notify_all();
  }
  // The JSON bodies of the chat requests received so far.
  std::vector<nlohmann::json> chat_requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  static std::string event(const std::string& text, const std::string& model) {
    const nlohmann::json chunk = {
        {"object", "chat.completion.chunk"},
        {"model", model},
        {"choices", nlohmann::json::array({{{"index", 0}, {"delta", {{"content", text}}}}})}};
    return "data: " + chunk.dump() + "\n\n";
  }

  void answer(const httplib::Request& request, httplib::Response& response) {
    ScriptedAnswer script{{"Hello", " world"}, false};
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(nlohmann::json::parse(request.body, nullptr, false));
      if (!scripts_.empty()) {
        script = std::move(scripts_.front());
        scripts_.pop_front();
      }
    }
    auto pieces = std::make_shared<std::vector<std::string>>(std::move(script.pieces));
    auto next = std::make_shared<std::size_t>(0);
    const bool hold = script.hold_after_first;
    response.set_chunked_content_provider(
        "text/event-stream",
        [this, pieces, next, hold, model = script.model](std::size_t, httplib::DataSink& sink) {
          if (*next == 1 && hold) {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return released_; });
          }
          if (*next < pieces->size()) {
            const std::string text = event((*pieces)[(*next)++], model);
            sink.write(text.data(), text.size());
            return true;
          }
          const std::string finish =
              "data: {\"choices\":[{\"index\":0,\"delta\":{},\"finish_reason\":\"stop\"}]}\n\n"
              "data: [DONE]\n\n";
          sink.write(finish.data(), finish.size());
          sink.done();
          return true;
        });
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool released_ = false;
  std::vector<std::string> models_;
  std::deque<ScriptedAnswer> scripts_;
  std::vector<nlohmann::json> requests_;
};

// The state right after a start with no vault: the sample document and the dialog. Call it
// after TempHome, so the vault and settings paths lie in the scratch folder.
inline CorvelApp fresh_app() {
  CorvelApp app;
  app.vault_file = vault_path();
  app.config = AppConfig::load();
  app.document = sample();
  report(app, "Started with a local sample document. Save to create an encrypted vault.");
  app.view.show_start_dialog = true;
  return app;
}

// Frames until `done` holds; the limit only catches a hang (a real request is on its way).
template <class Done>
bool frames_until(ui::HeadlessUi& harness, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    harness.frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace corvel::testing
