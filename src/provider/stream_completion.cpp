/*
 * Runs one streamed completion over HTTP and turns it into StreamEvents on a channel.
 * CompletionHandler receives the response: a 2xx body goes through the protocol's decoder, whose
 * text is sent as deltas up to the answer limit, and any other status keeps its body for the error
 * message. completion_end builds and performs the request, then picks the one closing event from
 * the handler's state and the client's result. run_completion turns exceptions into errors and
 * redacts the key, and the stream_completion overloads run it on a runtime worker.
 */
#include "provider/stream_completion.hpp"

#include <exception>

#include "provider/http_client.hpp"
#include "provider/protocol.hpp"
#include "provider/stream_decoder.hpp"
#include "text/utf8.hpp"
#include "text/utf8_repair.hpp"

namespace corvel {
namespace {

// An error body is only shown in the status line; more than this is never useful.
constexpr std::size_t kMaxErrorBodyBytes = 1u << 20;

class CompletionHandler final : public HttpResponseHandler {
 public:
  CompletionHandler(WireProtocol protocol, const concurrency::Sender<StreamEvent>& sender,
                    std::size_t max_answer_bytes)
      : decoder_(protocol), sender_(sender), room_(max_answer_bytes) {}

  // Until a status arrives status_ is 0, which lies outside 200..299, so any body bytes are kept
  // as an error body.
  void on_status(long status) override { status_ = status; }

  bool on_body(std::string_view bytes) override {
    if (!succeeded()) {
      // This is the room left under the 1 MiB cap, and min keeps the subtraction from wrapping.
      // Bytes past the cap are dropped while the transfer goes on.
      const std::size_t room =
          kMaxErrorBodyBytes - std::min(kMaxErrorBodyBytes, error_body_.size());
      error_body_.append(bytes.substr(0, room));
      return true;
    }
    const bool more = decoder_.feed(bytes, [this](std::string_view text) { take(text); });
    // Returning false stops the transfer, either when the decoder asks to stop or once the answer
    // has hit its limit.
    return more && !too_large_;
  }

  // Nobody listens any more (the session was cancelled or replaced): stop the transfer rather
  // than hold a worker and a connection for an answer that is thrown away.
  bool abandoned() const override { return !sender_.receiver_alive(); }

  bool succeeded() const { return status_ >= 200 && status_ <= 299; }
  // The answer reached its size limit; what fitted was sent.
  bool too_large() const { return too_large_; }
  long status() const { return status_; }
  StreamDecoder& decoder() { return decoder_; }
  const std::string& error_body() const { return error_body_; }

 private:
  // Sends the text that still fits the answer, cut at a character boundary.
  void take(std::string_view text) {
    if (too_large_) return;
    // Example: room_ is 5 and the text is "abcdéf", with é at bytes 4 and 5. fits starts at 5 and
    // steps back to 4 because byte 5 continues é, so "abcd" is sent.
    if (text.size() > room_) {
      std::size_t fits = room_;
      while (fits > 0 && utf8::is_continuation(text[fits])) --fits;
      text = text.substr(0, fits);
      too_large_ = true;
    }
    room_ -= text.size();
    // While under the limit even an empty delta is sent. The cut that reaches the limit sends
    // nothing when no byte fitted.
    if (!text.empty() || !too_large_) sender_.send(StreamEvent::delta(std::string(text)));
  }

  StreamDecoder decoder_;
  const concurrency::Sender<StreamEvent>& sender_;
  std::size_t room_;
  bool too_large_ = false;
  long status_ = 0;
  std::string error_body_;
};

StreamEvent completion_end(const ProviderConfig& config, const std::string& system,
                           const std::string& user, const concurrency::Sender<StreamEvent>& sender,
                           std::stop_token stop, const StreamLimits& limits) {
  const WireProtocol protocol = protocol_for(config.kind);
  HttpRequest request;
  CompletionRequest completion = build_completion_request(config, system, user);
  request.url = std::move(completion.url);
  request.headers = std::move(completion.headers);
  request.body = std::move(completion.body);
  request.idle_limit_ms = static_cast<long>(limits.idle.count());
  request.time_limit_ms = static_cast<long>(limits.total.count());

  CompletionHandler handler(protocol, sender, limits.answer_bytes);
  const auto result = http_perform(request, handler, std::move(stop));
  StreamEvent end = [&]() -> StreamEvent {
    // This is checked first, so the answer limit is reported however the transfer then ended.
    if (handler.too_large())
      return StreamEvent::error(answer_too_large_message(limits.answer_bytes));
    if (!result) {
      const HttpFailure& failure = result.error();
      // No response head reached us (one too large for the client, say): the client's reason.
      if (failure.stage != HttpFailure::Stage::Read || handler.status() == 0) {
        return StreamEvent::error(request_failed_message(protocol, failure.message));
      }
      if (!handler.succeeded()) {
        // The error body is repaired as UTF-8, and an empty body falls back to the client's
        // message.
        const std::string body = utf8::repaired(handler.error_body());
        return StreamEvent::error(
            api_error_message(protocol, handler.status(), body.empty() ? failure.message : body));
      }
      // A failure the service reported before the connection broke is the better message.
      if (handler.decoder().end()) return *handler.decoder().end();
      // Without an end event from the decoder, reaching the total limit is named with
      // duration_text, for example "10 minutes".
      if (failure.time_limit_reached) {
        return StreamEvent::error(request_too_long_message(duration_text(limits.total)));
      }
      return StreamEvent::error(stream_read_error_message(failure.message));
    }
    // The transfer completed, but the status in *result is not 2xx.
    if (!handler.succeeded()) {
      return StreamEvent::error(
          api_error_message(protocol, *result, utf8::repaired(handler.error_body())));
    }
    // A complete 2xx transfer: the decoder's finish gives the closing event.
    return handler.decoder().finish();
  }();
  // Whatever the end, the version the service named is what the privacy history keeps.
  end.model = handler.decoder().reported_model();
  return end;
}

}  // namespace

void run_completion(const ProviderConfig& config, const std::string& system,
                    const std::string& user, const concurrency::Sender<StreamEvent>& sender,
                    std::stop_token stop, StreamLimits limits) {
  StreamEvent end;
  // A throw still ends the stream with one Error, so the receiver is not left waiting for an end.
  try {
    end = completion_end(config, system, user, sender, std::move(stop), limits);
  } catch (const std::exception& error) {
    end = StreamEvent::error(request_failed_message(protocol_for(config.kind), error.what()));
  } catch (...) {
    end = StreamEvent::error(
        request_failed_message(protocol_for(config.kind), "unexpected internal failure"));
  }
  // Only an Error's text is redacted, and this covers client, service and exception messages
  // alike.
  if (end.kind == StreamEvent::Kind::Error)
    end.text = redact_key(std::move(end.text), config.api_key);
  sender.send(std::move(end));
}

concurrency::Receiver<StreamEvent> stream_completion(concurrency::Runtime& runtime,
                                                     std::shared_ptr<const ProviderConfig> config,
                                                     std::string system, std::string user,
                                                     StreamLimits limits) {
  auto [sender, receiver] = concurrency::make_channel<StreamEvent>();
  // The lambda owns everything it uses, so the request does not depend on the caller's arguments,
  // and the config is shared through its pointer.
  runtime.spawn([config = std::move(config), system = std::move(system), user = std::move(user),
                 sender = std::move(sender), stop = runtime.stop_token(),
                 limits]() { run_completion(*config, system, user, sender, stop, limits); });
  return std::move(receiver);
}

concurrency::Receiver<StreamEvent> stream_completion(std::shared_ptr<const ProviderConfig> config,
                                                     std::string system, std::string user) {
  // Without a runtime on this thread no request is made, and the receiver holds a single Error.
  if (concurrency::Runtime* runtime = concurrency::Runtime::current()) {
    return stream_completion(*runtime, std::move(config), std::move(system), std::move(user));
  }
  auto [sender, receiver] = concurrency::make_channel<StreamEvent>();
  sender.send(StreamEvent::error(
      request_failed_message(protocol_for(config->kind), "the background runtime is not running")));
  return std::move(receiver);
}

}  // namespace corvel
