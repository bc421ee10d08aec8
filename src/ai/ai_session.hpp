#pragma once

#include <memory>
#include <optional>
#include <string>

#include "concurrency/channel.hpp"
#include "privacy/preview.hpp"
#include "provider/provider_config.hpp"
#include "provider/stream_event.hpp"

namespace corvel {

// One AI request at a time and the answer it has delivered so far. Touched only on the
// user-interface thread; the request itself runs on the runtime and reaches the session only
// through `receiver`.
struct AiSession {
  std::string output;
  std::optional<std::string> error;
  // The model version the service named in the last answer; empty until its end arrives, or
  // when it named none.
  std::string reported_model;
  // Present while the request may still deliver events.
  std::optional<concurrency::Receiver<StreamEvent>> receiver;
  bool streaming = false;

  // Starts a review request: the preview's system text and payload exactly as the user saw them
  // (review_preview builds both). Replaces any running request. Needs an entered runtime.
  void start(std::shared_ptr<const ProviderConfig> config, const PrivacyPreview& preview);

  // Starts a chat request with exactly these two texts. Replaces any running request.
  void start_chat(std::shared_ptr<const ProviderConfig> config, std::string system,
                  std::string user);

  // Takes over an already started request's events (what `start` and `start_chat` do once the
  // request is on its way).
  void begin(concurrency::Receiver<StreamEvent> events);

  // Applies every event already delivered, without waiting; true when at least one was.
  bool poll();

  // Abandons the running request; the partial answer and any error stay.
  void cancel();
};

}  // namespace corvel
