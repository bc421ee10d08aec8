/*
 * Runs one HTTP transfer through the lazily loaded libcurl table. It drives a single easy handle
 * inside a multi handle so that, between short polls, the loop can check for shutdown, an
 * abandoned handler and its own time and idle limits. Body bytes reach the handler through
 * on_write, which reports the status first and stores any handler exception as text, since nothing
 * may be thrown through libcurl. After the loop, http_perform sorts the outcome into a setup, send
 * or read failure by whether a status arrived, and every failure message goes through
 * without_query. Test builds can swap the trusted CA file under a mutex.
 */
#include "provider/http_client.hpp"

#include "provider/curl_library.hpp"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

namespace corvel {
namespace {

#ifdef CORVEL_TEST_HOOKS
// Guards test_ca_file, so a test may change it while transfers on other threads read it; each
// transfer takes one copy, at setup.
std::mutex test_ca_mutex;
std::string test_ca_file;

std::string current_test_ca_file() {
  std::lock_guard lock(test_ca_mutex);
  return test_ca_file;
}
#endif

// Shared by http_perform and on_write through CURLOPT_WRITEDATA. It is declared before the
// handles, so it is destroyed after them and stays valid for every callback.
struct Transfer {
  const CurlLibrary* curl = nullptr;
  HttpResponseHandler* handler = nullptr;
  CURL* easy = nullptr;
  bool status_reported = false;
  bool stopped_by_handler = false;
  std::optional<std::string> callback_error;

  void report_status() {
    // on_status fires once, whether the first call comes from a body chunk or from http_perform
    // after a response with no body.
    if (status_reported) return;
    long status = 0;
    curl->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    status_reported = true;
    handler->on_status(status);
  }
};

// C callback: nothing may be thrown through libcurl, so every failure becomes an abort.
size_t on_write(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  try {
    transfer->report_status();
    if (transfer->handler->abandoned() ||
        !transfer->handler->on_body(std::string_view(data, bytes))) {
      transfer->stopped_by_handler = true;
      // Handing back fewer bytes than given makes libcurl end the transfer with CURLE_WRITE_ERROR;
      // stopped_by_handler lets http_perform treat that as a normal end.
      return 0;
    }
    return bytes;
  } catch (const std::exception& error) {
    transfer->callback_error = error.what();
  } catch (...) {
    transfer->callback_error = "unexpected failure while reading the response";
  }
  // Reached only after a caught exception; the stored text later becomes a Read failure.
  return 0;
}

struct EasyDeleter {
  const CurlLibrary* curl;
  void operator()(CURL* easy) const { curl->easy_cleanup(easy); }
};
struct MultiDeleter {
  const CurlLibrary* curl;
  void operator()(CURLM* multi) const { curl->multi_cleanup(multi); }
};
struct ListDeleter {
  const CurlLibrary* curl;
  void operator()(curl_slist* list) const { curl->slist_free_all(list); }
};

std::string without_query(std::string message, const std::string& url) {
  const std::size_t query = url.find_first_of("?#");
  if (query == std::string::npos) return message;
  const std::string bare = url.substr(0, query);
  for (std::size_t pos = message.find(url); pos != std::string::npos;
       pos = message.find(url, pos + bare.size())) {
    message.replace(pos, url.size(), bare);
  }
  return message;
}

}  // namespace

#ifdef CORVEL_TEST_HOOKS
void trust_ca_file_for_testing(std::string path) {
  std::lock_guard lock(test_ca_mutex);
  test_ca_file = std::move(path);
}
#endif

std::expected<long, HttpFailure> http_perform(const HttpRequest& request,
                                              HttpResponseHandler& handler, std::stop_token stop) {
  using Stage = HttpFailure::Stage;
  // Every failure path goes through this lambda, so no returned message can carry the query.
  const auto fail = [&](Stage stage, std::string message) {
    return std::unexpected(HttpFailure{stage, without_query(std::move(message), request.url)});
  };
  const auto library = curl_library();
  if (!library) return fail(Stage::Setup, library.error());
  const CurlLibrary& curl = **library;
  // Declared before the handles: libcurl may use them until the handles are cleaned up.
  std::unique_ptr<curl_slist, ListDeleter> headers(nullptr, ListDeleter{&curl});
  // Zeroed, so an empty first byte later shows that libcurl wrote no message of its own.
  char error_buffer[CURL_ERROR_SIZE] = {};
  Transfer transfer;
  transfer.curl = &curl;
  transfer.handler = &handler;
  std::unique_ptr<CURL, EasyDeleter> easy(curl.easy_init(), EasyDeleter{&curl});
  std::unique_ptr<CURLM, MultiDeleter> multi(curl.multi_init(), MultiDeleter{&curl});
  if (!easy || !multi) return fail(Stage::Setup, "curl_easy_init failed");
  transfer.easy = easy.get();

  // slist_append returns a new head or null; on null the old list is kept. The release before the
  // reset stops the unique_ptr from freeing the list that the new head now extends.
  const auto add_header = [&](const std::string& line) {
    curl_slist* appended = curl.slist_append(headers.get(), line.c_str());
    if (appended == nullptr) return false;
    (void)headers.release();
    headers.reset(appended);
    return true;
  };
  // libcurl drops a header written "name:" with no value; "name;" sends it empty.
  for (const HttpHeader& header : request.headers) {
    // Example: {"x-a", ""} becomes "x-a;", and {"x-a", "b"} becomes "x-a: b".
    const std::string line =
        header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
    if (!add_header(line)) return fail(Stage::Setup, "out of memory");
  }
  // No "Expect: 100-continue" round trip before the body.
  if (!add_header("Expect:")) return fail(Stage::Setup, "out of memory");

  CURL* e = easy.get();
  curl.easy_setopt(e, CURLOPT_URL, request.url.c_str());
  // libcurl refuses any URL whose scheme is neither http nor https.
  curl.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // Keeps libcurl from using signals, which matters because transfers run off the main thread.
  curl.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl.easy_setopt(e, CURLOPT_TCP_KEEPALIVE, 1L);
  curl.easy_setopt(e, CURLOPT_ERRORBUFFER, error_buffer);
  curl.easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
  curl.easy_setopt(e, CURLOPT_WRITEFUNCTION, on_write);
  curl.easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
  if (request.method == "GET") {
    curl.easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else {
    curl.easy_setopt(e, CURLOPT_POST, 1L);
    // The body is passed by pointer with an explicit size, so it must stay unchanged until the
    // transfer ends, and embedded NUL bytes are sent as they are.
    curl.easy_setopt(e, CURLOPT_POSTFIELDS, request.body.data());
    curl.easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }
#ifdef CORVEL_TEST_HOOKS
  const std::string ca_file = current_test_ca_file();
  if (!ca_file.empty()) curl.easy_setopt(e, CURLOPT_CAINFO, ca_file.c_str());
#endif

  // From here the easy handle belongs to the multi handle until multi_remove_handle after the
  // loop, which has to run before the handles are cleaned up.
  if (curl.multi_add_handle(multi.get(), e) != CURLM_OK) {
    return fail(Stage::Setup, "curl_multi_add_handle failed");
  }
  std::optional<CURLcode> result;
  std::string loop_error;
  bool time_limit_reached = false;
  {
    using Clock = std::chrono::steady_clock;
    const std::chrono::milliseconds idle_limit(request.idle_limit_ms);
    const std::chrono::milliseconds time_limit(request.time_limit_ms);
    const Clock::time_point started = Clock::now();
    Clock::time_point last_activity = started;
    curl_off_t bytes_seen = 0;
    for (;;) {
      int running = 0;
      CURLMcode code = curl.multi_perform(multi.get(), &running);
      if (code != CURLM_OK) {
        loop_error = curl.multi_strerror(code);
        break;
      }
      int queued = 0;
      while (CURLMsg* message = curl.multi_info_read(multi.get(), &queued)) {
        // With a single handle there is at most one DONE message, and its code is the transfer's
        // result.
        if (message->msg == CURLMSG_DONE) result = message->data.result;
      }
      // If running reaches 0 with no DONE message, result stays empty, and that is reported below
      // as "transfer ended unexpectedly".
      if (result || running == 0) break;
      if (stop.stop_requested()) {
        loop_error = "transfer stopped: the application is shutting down";
        break;
      }
      if (handler.abandoned()) {
        loop_error = "transfer stopped: the answer is no longer wanted";
        break;
      }
      const Clock::time_point now = Clock::now();
      // Our own clock rather than libcurl's: its message says nothing a user can act on.
      if (time_limit.count() > 0 && now - started >= time_limit) {
        loop_error = "the request took longer than " + duration_text(time_limit);
        time_limit_reached = true;
        break;
      }
      // Activity means a change in the combined header and body byte count. last_activity starts
      // at the start time, so silence before the first byte counts too. Example: with a 30000 ms
      // limit and no change from 5 s to 35 s, the loop ends.
      if (idle_limit.count() > 0) {
        long header_bytes = 0;
        curl_off_t body_bytes = 0;
        curl.easy_getinfo(e, CURLINFO_HEADER_SIZE, &header_bytes);
        curl.easy_getinfo(e, CURLINFO_SIZE_DOWNLOAD_T, &body_bytes);
        const curl_off_t seen = header_bytes + body_bytes;
        if (seen != bytes_seen) {
          bytes_seen = seen;
          last_activity = now;
        } else if (now - last_activity >= idle_limit) {
          loop_error = "the server sent nothing for " + duration_text(idle_limit);
          break;
        }
      }
      // Short waits, so a shutdown or an abandoned transfer is noticed within a tenth of a second
      // and a silent server within a second. (No stop callback wakes the wait: with libstdc++ 12
      // on Windows, ending one while another thread runs it can hang for good.)
      code = curl.multi_poll(multi.get(), nullptr, 0, 100, nullptr);
      if (code != CURLM_OK) {
        loop_error = curl.multi_strerror(code);
        break;
      }
    }
  }
  // Removed before reading the status; the easy handle can still be queried until it is cleaned
  // up.
  curl.multi_remove_handle(multi.get(), e);

  long status = 0;
  curl.easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  // A nonzero status means a response head arrived, so late failures count as Read; without one
  // they count as Send.
  const Stage late_stage = status != 0 ? Stage::Read : Stage::Send;
  // Checked first because a handler exception is the real cause; libcurl would only report a write
  // error for it.
  if (transfer.callback_error) return fail(Stage::Read, *transfer.callback_error);
  if (!result) {
    auto failure =
        fail(late_stage, loop_error.empty() ? "transfer ended unexpectedly" : loop_error);
    failure.error().time_limit_reached = time_limit_reached;
    return failure;
  }
  // A write error caused by the handler's own stop is a success. Other codes use libcurl's
  // buffered message when it wrote one, and the generic code text when it did not.
  if (*result != CURLE_OK && !(transfer.stopped_by_handler && *result == CURLE_WRITE_ERROR)) {
    std::string message = error_buffer[0] != '\0' ? error_buffer : curl.easy_strerror(*result);
    return fail(late_stage, std::move(message));
  }
  try {
    // Covers responses with no body, where on_write never ran; a handler exception here is caught
    // the same way.
    transfer.report_status();
  } catch (const std::exception& error) {
    return fail(Stage::Read, error.what());
  } catch (...) {
    return fail(Stage::Read, "unexpected failure while reading the response");
  }
  return status;
}

}  // namespace corvel
