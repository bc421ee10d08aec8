/*
 * Keeps the state of one streamed completion request. start and start_chat open a stream and pass
 * its receiver to begin, which clears the earlier output, error and model, then marks the session
 * streaming. poll, called repeatedly, drains waiting events into output until Done, Error or a
 * closed channel ends the stream and drops the receiver. cancel drops it at any time.
 */
#include "ai/ai_session.hpp"

#include "ai/prompts.hpp"
#include "provider/stream_completion.hpp"

namespace corvel {

void AiSession::begin(concurrency::Receiver<StreamEvent> events) {
  output.clear();
  error.reset();
  reported_model.clear();
  streaming = true;
  // Assigning drops the earlier receiver, so the earlier request delivers nothing more.
  receiver = std::move(events);
}

void AiSession::start(std::shared_ptr<const ProviderConfig> config, const PrivacyPreview& preview) {
  begin(stream_completion(std::move(config), preview.system, preview.payload));
}

void AiSession::start_chat(std::shared_ptr<const ProviderConfig> config, std::string system,
                           std::string user) {
  begin(stream_completion(std::move(config), std::move(system), std::move(user)));
}

// Returns true when at least one event was applied, and false with no receiver or when nothing is
// waiting.
bool AiSession::poll() {
  if (!receiver) return false;
  bool applied = false;
  bool finished = false;
  while (!finished) {
    concurrency::RecvStatus status = concurrency::RecvStatus::Empty;
    std::optional<StreamEvent> event = receiver->try_recv(&status);
    if (!event) {
      // The request's task is gone without an end event: end the stream, keeping its text.
      if (status == concurrency::RecvStatus::Closed) {
        streaming = false;
        finished = true;
      }
      break;
    }
    applied = true;
    switch (event->kind) {
      case StreamEvent::Kind::Delta:
        output += event->text;
        break;
      case StreamEvent::Kind::Done:
        reported_model = std::move(event->model);
        streaming = false;
        finished = true;
        break;
      case StreamEvent::Kind::Error:
        reported_model = std::move(event->model);
        error = std::move(event->text);
        streaming = false;
        finished = true;
        break;
    }
  }
  // Once the receiver is dropped, later polls return false at once.
  if (finished) receiver.reset();
  return applied;
}

// Output and error keep their current values; only the stream is dropped.
void AiSession::cancel() {
  receiver.reset();
  streaming = false;
}

}  // namespace corvel
