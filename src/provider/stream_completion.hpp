#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <stop_token>
#include <string>

#include "concurrency/channel.hpp"
#include "concurrency/runtime.hpp"
#include "provider/provider_config.hpp"
#include "provider/stream_event.hpp"

namespace corvel {

// A request ends with an error when the server has sent nothing for this long.
inline constexpr std::chrono::milliseconds kStreamIdleLimit = std::chrono::seconds(120);
// ... or when it has run this long, however steadily bytes came (a server may keep a request
// open for ever with comments) ...
inline constexpr std::chrono::milliseconds kStreamTimeLimit = std::chrono::minutes(10);
// ... or when the answer grew past this many bytes of text, far above any real review or chat
// answer (a server may stream text without end).
inline constexpr std::size_t kMaxAnswerBytes = 4u << 20;

struct StreamLimits {
  std::chrono::milliseconds idle = kStreamIdleLimit;
  std::chrono::milliseconds total = kStreamTimeLimit;
  std::size_t answer_bytes = kMaxAnswerBytes;
};

// Starts a streamed completion on `runtime` and returns the receiving end at once. The request
// sends its `Delta`s and then exactly one `Done` or `Error`; the key never appears in a message.
// A limit reached ends it with an `Error` that says which, after the text that arrived within
// it. Dropping the receiver abandons the answer: the transfer ends within a second and its
// worker is free again.
concurrency::Receiver<StreamEvent> stream_completion(concurrency::Runtime& runtime,
                                                     std::shared_ptr<const ProviderConfig> config,
                                                     std::string system, std::string user,
                                                     StreamLimits limits = {});

// The same on the runtime entered on this thread; without one, the receiver holds an `Error`.
concurrency::Receiver<StreamEvent> stream_completion(std::shared_ptr<const ProviderConfig> config,
                                                     std::string system, std::string user);

// The whole request on the calling thread, events into `sender`. `stop` ends it early.
void run_completion(const ProviderConfig& config, const std::string& system,
                    const std::string& user, const concurrency::Sender<StreamEvent>& sender,
                    std::stop_token stop = {}, StreamLimits limits = {});

}  // namespace corvel
